// A sample the message check must refuse: SmpInp2 and SmpInp3 have no text.
static const QorErrDsc kSmpErrors[] = {{0x20001, "SmpInp1", "", ""}, {0x20002, "SmpInp2", "", ""}};
void Refuse() { QOR_RAISE(new QorInputError(0x20003, "SmpInp3", "SmpErrorMsg")); }
