#pragma once
// Procedural routines of the legacy-model libraries. Every argument is passed by reference; texts are
// fixed-length, with their lengths as hidden trailing arguments in the order of the text arguments.
// A result whose low bit is set means failure; the error code is the last explicit argument (0 success).
// Record reads take the caller's capacity in their count arguments and never write past it (error 3).
#pragma GCC visibility push(default)
#include <cstdint>
#include <string>

class QorIAEntity;

// Codes produced by the store.
enum : int32_t {
  LgvNoModel = 1,
  LgvUnknownElement = 2,
  LgvBadArgument = 3,
  LgvNotDeclared = 7,
  LgvWrongType = 27,
  LgvAllocation = 198,
  LgvUnknownStack = 199,
  LgvElementLength = 200,
  LgvNoMoreLinks = 954,
  LgvNoOwner = 1702,
  LgvNotOfApplication = 1771,
  LgvNoUserValue = 2201,
};

extern "C" {

// Element database.
int32_t girtps(const int32_t* model, const int32_t* element, int32_t* type, int32_t* subtype, int32_t* detail,
               int32_t* error);
int32_t gmdrdv(const int32_t* model, const int32_t* element, const int32_t* record, int32_t* exists,
               int32_t* intCount, int32_t* ints, int32_t* singleCount, float* singles, int32_t* realCount,
               double* reals, int32_t* wordCount, char* words, int32_t* error, int32_t wordLength);
int32_t gmdrdl(const int32_t* model, const int32_t* element, const int32_t* record, int32_t* exists,
               int32_t* intCount, int32_t* singleCount, int32_t* realCount, int32_t* wordCount, int32_t* error);
int32_t gmdrnd(const int32_t* model, const int32_t* element, int32_t* count, int32_t* error);
// `count`: capacity of `records` on input, number of records on output.
int32_t gmdrds(const int32_t* model, const int32_t* element, int32_t* count, int32_t* records, int32_t* error);
int32_t gmares(const int32_t* model, const int32_t* element, int32_t* owner, int32_t* error);
int32_t gmuppl(const char* application, int32_t* error, int32_t applicationLength);
int32_t gmasel(const int32_t* model, const int32_t* set, const int32_t* code, const int32_t* cursor,
               const int32_t* direction, int32_t* next, int32_t* end, int32_t* error);
int32_t gmasst(const int32_t* model, const int32_t* workspace, const int32_t* mode, const int32_t* cursor,
               int32_t* next, int32_t* end, int32_t* error);
int32_t girele(const int32_t* model, const int32_t* solid, int32_t* first, int32_t* second, int32_t* error);
int32_t girsbw(const int32_t* model, const int32_t* element, int32_t* solid, const int32_t* a, const int32_t* b,
               const int32_t* c, const int32_t* d, int32_t* error);
int32_t gisfws(const int32_t* model, const int32_t* element, int32_t* workspace, int32_t* error);
int32_t giset1(const int32_t* model, const int32_t* selector, const int32_t* mode, const int32_t* cursor,
               int32_t* next, int32_t* end, int32_t* error);
// Workspaces of a model in order: the one after `cursor` (0: the first) with its type; `end` 1 past the last.
int32_t giswsp(const int32_t* model, const int32_t* cursor, int32_t* workspace, int32_t* type, int32_t* end,
               int32_t* error);
// `count`: capacity of `list` on input, length of the list on output.
int32_t girdti(const int32_t* model, const int32_t* element, int32_t* count, int32_t* list, int32_t* error);

// Model selection, links and satellites.
int32_t giuchg(const int32_t* slot);
int32_t giucnz(const int32_t* element, int32_t* reference, int32_t* error);
int32_t giucnv(const int32_t* element, int32_t* type, int32_t* subtype, int32_t* reference, int32_t* error);
int32_t uwlsca(const int32_t* mode, const int32_t* element, const int32_t* cursor, int32_t* target, int32_t* next,
               int32_t* end, int32_t* error);
int32_t uwlxxx(const int32_t* mode, const int32_t* reference, const int32_t* attribute, const int32_t* link,
               const int32_t* position, int32_t* value, int32_t* error);
// Satellites of an entity: `array` null gives the count; otherwise at most `count` entries are filled.
int32_t mmsexp(QorIAEntity* entity, int32_t* count, QorIAEntity** array);
// Satellite entry; `name` is allocated with malloc (the caller frees it). Answers the error code.
int32_t mmslec(QorIAEntity* satellite, int32_t* record, int32_t* second, char** name, int32_t* spare1,
               int32_t* spare2, QorIAEntity** owner);

// Stacks, buffers and the error service.
int32_t gusini(const int32_t* length, int32_t* handle, int32_t* error);
int32_t guspus(const int32_t* handle, const void* element, int32_t* count, int32_t* error);
int32_t gusrea(const int32_t* handle, const int32_t* index, void* element, int32_t* error);
int32_t gusinf(const int32_t* handle, int32_t* length, int32_t* count, int32_t* error);
int32_t gusend(const int32_t* handle, int32_t* error);
int32_t infpil(const int32_t* handle, int32_t* length, int32_t* count);
int32_t lecpil(const int32_t* handle, const int32_t* index, void* element);
int32_t finpil(const int32_t* handle);
int32_t giali4(const int32_t* count, int32_t** buffer, int32_t* error);
int32_t gialcn(const int32_t* count, char** buffer, int32_t* error);
int32_t giall1(const int32_t* count, uint8_t** buffer, int32_t* error);
int32_t giares(void* buffer);
int32_t giuope(const char* name, int32_t nameLength);
int32_t giuclo(const int32_t* failed);
int32_t giufin(const int32_t* code);
int32_t guedis(const int32_t* code, const int32_t* zero);

// Texts and parameters.
int32_t bcnv(const int32_t* value, const int32_t* format, const int32_t* width, const int32_t* decimals, char* text,
             int32_t textLength);
int32_t crcsup(const char* words, const int32_t* count, char* text, int32_t* length, int32_t wordsLength,
               int32_t textLength);
int32_t gyrcpn(const int32_t* model, const char* name, const int32_t* a, const int32_t* b, char* value,
               int32_t* scratch, int32_t* error, int32_t nameLength, int32_t valueLength);
int32_t tcbcus(char* text, int32_t textLength);

// Geometry and topology relations.
int32_t girkrs(const int32_t* element, const int32_t* mode, int32_t* stack, int32_t* count);
int32_t soitbr(const int32_t* support, const int32_t* surface, int32_t* stack);
int32_t solepa(const int32_t* solid, const int32_t* mode, int32_t* stack, int32_t* second, int32_t* count);
int32_t gsfaed(const int32_t* model, const int32_t* edge, int32_t* face, int32_t* error);
int32_t gsfisk(const int32_t* model, const int32_t* element, int32_t* stack, int32_t* error);
int32_t lecnpa(const int32_t* element, int32_t* count);
int32_t lecpth(const int32_t* element, int32_t* path);
int32_t lecpa2(const int32_t* path, const int32_t* index, int32_t* entry);  // entry: type, element
int32_t lectyp(const int32_t* entry, int32_t* type);
int32_t giurec(const int32_t* entry, int32_t* element);
int32_t lecpts(const int32_t* element, double* point);
// Geometry type code of a face (0 when none is stored): recfon gives the face's geometry record, trouverItyprs
// its type code.
int32_t recfon(const int32_t* face, int32_t* record);
int32_t trouverItyprs(const int32_t* record, int32_t* code);

// User database: a handle for a model (1), then the double stored under (element, table word, attribute word,
// index); a missing value fails with 2201 and writes nothing. `code` and `one` are accepted as given.
int32_t gmbrjc(const int32_t* model, const int32_t* zero, int32_t* handle, int32_t* error);
int32_t gmbrat(const int32_t* model, const int32_t* element, const int32_t* code, const int32_t* handle,
               const char* table, const int32_t* one, const char* attribute, const int32_t* index, int32_t* unused,
               double* value, int32_t* error, int32_t tableLength, int32_t attributeLength);

// Drafting layer mode (0 normal, 2 property pages); answers the mode it replaced. Read back with
// GetDraftingPRJ.
int32_t ResetDraftingPRJ(int32_t mode);
int32_t GetDraftingPRJ();

// Project layer: the project flag of the current model (0 without a current model).
int32_t jprjmdl();

// Drafting note texts of the current model (texts and lines counted from 1): the number of texts of a note,
// the number of lines of a text, one line (its length; at most `lineLength` characters written,
// blank-padded). Error 2 for an unknown element, 3 for a text or line outside the note.
int32_t tcgltn(const int32_t* note, int32_t* count, int32_t* error);
int32_t tcglts(const int32_t* note, const int32_t* text, int32_t* count, int32_t* error);
int32_t tcgltl(const int32_t* note, const int32_t* text, const int32_t* line, int32_t* length, char* value,
               int32_t* error, int32_t lineLength);

int32_t lauprt(int32_t* state);
int32_t lprton();
int32_t lprtoff();

// Raw records of the current model, as the legacy-convention translation routines read them: the records of
// its elements in element then record order, each laid out as its length word, its type (the record number)
// and its data (the record's integers). igraplus(1, 0) positions the walk before the first record (other modes
// change nothing); 0, or 1 without a current model.
int32_t igraplus(const int32_t* mode, const int32_t* argument);
// The record after the walk's position, the walk moving past it: 1 with its element, its type, its data (the
// store's own words, valid until the record changes), their count and the lead word (the word two places
// before the data: the length); 0 at the end or without a current model.
int32_t QorLgvNextRawRecord(int32_t* element, int32_t* type, int32_t** data, int32_t* count, int32_t* lead);
// Writes the data of a record of the current model back (the same number of words): 0, else 1 no model,
// 2 unknown element, 3 no such record or another length.
int32_t QorLgvWriteRawRecord(const int32_t* element, const int32_t* type, const int32_t* data, const int32_t* count);

}  // extern "C"

// Legacy model and entity objects.
class QorIAModel {
 public:
  // `slot` when it names a live model, else 0.
  static int32_t CheckAdress(int32_t slot);
  static QorIAModel* GetCurrent();
  static QorIAModel* FromSlot(int32_t slot);
  // The model of a model number (GetQorIAMnum), or null.
  static QorIAModel* FromNumber(int32_t number);
  void MakeCurrent();
  int32_t Slot() const { return slot_; }
  int32_t GetQorIAMnum() const;
  QorIAEntity* EntityFromJele(int32_t element);
  // Named windows in creation order: the first after `previous` (null: the first one) in `next`; 0 while one
  // is found, 1 at the end.
  int32_t ScanWindows(QorIAEntity* previous, QorIAEntity*& next);
  // A window's projection type, eye, sight and up directions, target distance, view angle and zoom; 0, or 1
  // for an entity that is none of this model's windows.
  int32_t ReadWindow(QorIAEntity* window, int32_t& type, double eye[3], double sight[3], double up[3],
                     double& distance, double& angle, double& zoom);
  // The model's file path ("" for a model never saved or loaded).
  std::string GetPathName() const;
  explicit QorIAModel(int32_t slot) : slot_(slot) {}

 private:
  int32_t slot_;
};

// The current project entity of the session and its tables.
class QorIAPrjEntity {
 public:
  // Null when the session has no current project.
  static QorIAPrjEntity* GetCurrent();
  // 0 when the table can be read, 1 otherwise.
  int32_t ReadPrjTable(int32_t table) const;
};

class QorIAEntity {
 public:
  // Windows are entities too: element -1 is the first window, -2 the second...
  QorIAEntity(int32_t slot, int32_t element) : slot_(slot), element_(element) {}
  int32_t GetJele() const { return element_; }
  QorIAModel* IsOfModel() const;
  // Property 0: the element (or window) name (at most 72 characters, blank-padded into `text`).
  int32_t GetBasicProperty(int32_t property, char* text, int32_t textLength) const;

 private:
  int32_t slot_;
  int32_t element_;
};
#pragma GCC visibility pop
