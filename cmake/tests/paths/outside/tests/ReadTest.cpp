// A sample the path check must refuse: an absolute path of one machine.
const char* kCorpus = "/work/shared/data/cabinets";
