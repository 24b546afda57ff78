/*
 * Gives C-linkage entry points that read tolerancing data out of a legacy model: item records,
 * links, tolerance queries, extraction, annotations and element stacks. Inputs come as pointers to
 * const and results leave through the other pointers, while hidden text lengths are passed by
 * value after the error code. A typical call names a model and an element and gets back values, a
 * count with a buffer, or a stack. A stack number and an integer array are both plain int32_t
 * pointers, so only the argument's role tells them apart. C linkage leaves argument types out of
 * the symbol, so definitions must be kept in step with these declarations.
 */
#pragma once
// Procedural reader of legacy tolerancing data. Calling convention of the legacy-model routines: every
// argument by reference, the error code last (0 success), fixed-length texts with hidden trailing lengths,
// a result whose low bit set means failure. Stacks returned belong to the caller (gusend).
#pragma GCC visibility push(default)
#include <cstdint>

// Error codes of the reader.
enum : int32_t {
  // Success is 0 and has no enumerator here, so test the error against 0 first. The numbers are
  // neither ordered nor one range: 18100 to 18159 stand beside 36, 27 and 4, and a range test
  // would miss the small ones.
  TpsLgvInternal = 18100,
  TpsLgvWrongElement = 18103,
  TpsLgvBadChoice = 18104,
  TpsLgvBadKind = 18123,
  TpsLgvBadMode = 18128,
  TpsLgvNotManaged = 18159,
  TpsLgvAllocation = 36,
  TpsLgvNotTtrs = 27,
  TpsLgvNoCode = 4,
};

extern "C" {

// Item records, TTRS header and classification.
int32_t t3grvtl(const int32_t* model, const int32_t* owner, const int32_t* record, int32_t* family, int32_t* kind,
                int32_t* intCount, int32_t* ints, int32_t* realCount, double* reals, int32_t* wordCount,
                char* words, int32_t* error, int32_t wordLength);
// Starts from a satellite and returns the owner, where t3grvtl takes the owner and a record number
// as inputs. From family onwards the two argument lists agree.
int32_t gt3rto(const int32_t* model, const int32_t* satellite, int32_t* owner, int32_t* family, int32_t* kind,
               int32_t* intCount, int32_t* ints, int32_t* realCount, double* reals, int32_t* wordCount, char* words,
               int32_t* error, int32_t wordLength);
// Takes the inputs of gt3rto and gives the three counts without the value buffers, so a caller can
// learn the sizes before providing room for ints, reals and words.
int32_t gt3rtl(const int32_t* model, const int32_t* satellite, int32_t* owner, int32_t* family, int32_t* kind,
               int32_t* intCount, int32_t* realCount, int32_t* wordCount, int32_t* error);
int32_t t3grads(const int32_t* model, const int32_t* element, int32_t* cls, int32_t* composition,
                int32_t* headerNumber, int32_t* counts, int32_t* error);
int32_t t3grad1(const int32_t* model, const int32_t* element, int32_t* cls, int32_t* composition, int32_t* counts,
                int32_t* error);
int32_t t3grad2(const int32_t* model, const int32_t* element, int32_t* cls, int32_t* composition,
                int32_t* headerNumber, double* headerReal, int32_t* counts, int32_t* error);
// The routine writes length, while textLength goes in by value as the room in text. Rely on
// length, because a fixed-length text need not end with a null character.
int32_t t3grad3(const int32_t* model, const int32_t* element, int32_t* length, char* text, int32_t* error,
                int32_t textLength);
int32_t gt3rcl(const int32_t* model, const int32_t* element, int32_t* cls, int32_t* category, int32_t* rank,
               int32_t* composition, int32_t* status, int32_t* error);
// This name ends in the digit 1, the one before it in the letter l. The extra headerNumber before
// error makes the compiler reject a mix-up of the two.
int32_t gt3rc1(const int32_t* model, const int32_t* element, int32_t* cls, int32_t* category, int32_t* rank,
               int32_t* composition, int32_t* status, int32_t* headerNumber, int32_t* error);
int32_t gt3rc2(const int32_t* model, const int32_t* element, int32_t* counts, int32_t* error);
int32_t gt3xsa(const int32_t* model, const int32_t* ttrs, int32_t* imposed, int32_t* error);
int32_t gt3rtp(const int32_t* model, const int32_t* ttrs, const char* name, int32_t* found, int32_t* error,
               int32_t nameLength);
// The name travels with two lengths, nameLength by reference among the arguments and
// nameTextLength by value after error, and both must be passed.
int32_t gt3rudb(const int32_t* model, const int32_t* element, const int32_t* nameLength, const char* name,
                int32_t* record, int32_t* error, int32_t nameTextLength);

// Links, satellites and marks.
int32_t t3granl(const int32_t* model, const int32_t* element, const int32_t* link, int32_t* kind, int32_t* target,
                int32_t* flag, int32_t* spare, int32_t* error);
// The letter l ends this name and the digit 1 the next. Together with t3glan2 they share one
// argument list, so the compiler accepts any of the three in place of another. t3granl has an
// additional spare output before error.
int32_t t3glanl(const int32_t* model, const int32_t* element, const int32_t* link, int32_t* kind, int32_t* target,
                int32_t* flag, int32_t* error);
int32_t t3glan1(const int32_t* model, const int32_t* element, const int32_t* link, int32_t* kind, int32_t* target,
                int32_t* flag, int32_t* error);
int32_t t3glan2(const int32_t* model, const int32_t* element, const int32_t* link, int32_t* kind, int32_t* target,
                int32_t* flag, int32_t* error);
// One step of a walk. The cursor is const, so the routine does not advance it: a loop has to copy
// next into its cursor itself and watch end. tpsg7lsnx and the gt3sss group have the same cursor,
// next and end arguments.
int32_t t3glesc(const int32_t* model, const int32_t* element, const int32_t* cursor, int32_t* next, int32_t* end,
                int32_t* error);
// A maximum goes in but no count comes out as an argument. Give targets and links room for maximum
// entries each, so a maximum of 8 needs two arrays of 8 integers.
int32_t t3grcsa(const int32_t* model, const int32_t* element, const int32_t* kind, const int32_t* comparison,
                const int32_t* maximum, int32_t* targets, int32_t* links, int32_t* error);
int32_t t3grcs2(const int32_t* model, const int32_t* element, const int32_t* lowest, const int32_t* highest,
                const int32_t* maximum, int32_t* targets, int32_t* links, int32_t* error);
int32_t gt3xael(const int32_t* model, const int32_t* element, const int32_t* kind, int32_t* count, int32_t* stack,
                int32_t* error);
int32_t tpsg7lsnx(const int32_t* model, const int32_t* element, const int32_t* cursor, int32_t* next, int32_t* end,
                  int32_t* error);
int32_t tpsg7lsgt(const int32_t* model, const int32_t* satellite, int32_t* nameLength, char* name, int32_t* record,
                  int32_t* second, int32_t* owner, int32_t* error, int32_t nameTextLength);
// Without an error argument, the returned value is where a failure can show. By the low-bit rule 1
// and 3 are failures, 0 and 2 are not.
int32_t tpsg7lsg1(const int32_t* model, const int32_t* satellite, int32_t* owner);
int32_t gt3rst(const int32_t* model, const int32_t* annotation, int32_t* satellite, int32_t* owner, int32_t* error);
int32_t gt3rs1(const int32_t* model, const int32_t* owner, const int32_t* record, int32_t* satellite,
               int32_t* error);
int32_t gt3rmk(const int32_t* model, const int32_t* element, int32_t* mark, int32_t* error);
int32_t gt3rm1(const int32_t* model, const int32_t* element, int32_t* mark, int32_t* error);
// Easily confused with gt3rmk, which has no record argument and gives a mark instead of an
// existence answer.
int32_t t3grmk(const int32_t* model, const int32_t* element, const int32_t* record, int32_t* exists,
               int32_t* error);
// This routine and the next three take neither a model nor an error argument. The mode of t3grrmk
// and t3grrm2 is not const, so pass a variable that may be overwritten.
int32_t t3gmrmk();
int32_t t3gmrm2();
int32_t t3grrmk(int32_t* mode);
int32_t t3grrm2(int32_t* mode);

// TTRS structure, walks and tolerance queries.
int32_t gt3rps(const int32_t* model, const int32_t* ttrs, int32_t* componentKind, int32_t* count, int32_t* stack,
               int32_t* error);
int32_t gt3rps1(const int32_t* model, const int32_t* ttrs, int32_t* componentKind, int32_t* count, int32_t* stack,
                int32_t* error);
int32_t gt3rcs(const int32_t* model, const int32_t* ttrs, const int32_t* mode, int32_t* count, int32_t* stack,
               int32_t* error);
int32_t gt3rrf(const int32_t* model, const int32_t* ttrs, int32_t* count, int32_t* datums, int32_t* intermediate,
               int32_t* error);
int32_t gt3rts(const int32_t* model, const int32_t* ttrs, const int32_t* family, const int32_t* choice,
               const int32_t* build, int32_t* count, int32_t* stack, int32_t* error);
int32_t gt3rsp(const int32_t* model, const int32_t* elements, const int32_t* choice, int32_t* count, int32_t* stack,
               int32_t* error);
int32_t gt3rel(const int32_t* model, const int32_t* element, int32_t* count, int32_t* stack, int32_t* error);
// Here stack comes before count, as in t3gxegs, gt3rgd and facsurf2, whereas gt3rts and gt3xtf put
// count first. Both are int32_t pointers, so a swapped pair still compiles.
int32_t gt3qdt(const int32_t* model, const int32_t* element, int32_t* state, int32_t* direct, int32_t* stack,
               int32_t* count, int32_t* error);
int32_t gt3qpe(const int32_t* model, const int32_t* element, int32_t* solid, int32_t* error);
int32_t gt3qpl(const int32_t* model, const int32_t* element, int32_t* linked, int32_t* error);
int32_t t3grstp(const int32_t* model, const int32_t* solid, const int32_t* unused, int32_t* set, int32_t* error);
int32_t t3grst1(const int32_t* model, const int32_t* solid, int32_t* set, int32_t* error);
int32_t gt3sss(const int32_t* model, const int32_t* element, const int32_t* choice, const int32_t* cursor,
               int32_t* next, int32_t* end, int32_t* error);
// gt3ss1 to gt3ss4 repeat the argument list of gt3sss exactly, so only the name selects the walk
// and the compiler cannot notice a wrong one.
int32_t gt3ss1(const int32_t* model, const int32_t* element, const int32_t* choice, const int32_t* cursor,
               int32_t* next, int32_t* end, int32_t* error);
int32_t gt3ss2(const int32_t* model, const int32_t* element, const int32_t* choice, const int32_t* cursor,
               int32_t* next, int32_t* end, int32_t* error);
int32_t gt3ss3(const int32_t* model, const int32_t* element, const int32_t* choice, const int32_t* cursor,
               int32_t* next, int32_t* end, int32_t* error);
int32_t gt3ss4(const int32_t* model, const int32_t* element, const int32_t* choice, const int32_t* cursor,
               int32_t* next, int32_t* end, int32_t* error);

// Extraction.
int32_t t3gxegs(const int32_t* model, const int32_t* ttrs, int32_t* stack, int32_t* count, int32_t* error);
// One output carries either a stack or a single element. The caller must know which it asked for
// before treating the number as a stack to be given back.
int32_t gt3weg(const int32_t* model, const int32_t* ttrs, const int32_t* firstOnly, const int32_t* keep,
               int32_t* stackOrElement, int32_t* egrKind, int32_t* error);
int32_t t3gxseg(const int32_t* model, const int32_t* egr, int32_t* ttrs, int32_t* error);
int32_t gt3xss(const int32_t* model, const int32_t* elements, int32_t* count, int32_t* stack, int32_t* error);
int32_t gt3xtf(const int32_t* model, const int32_t* ttrs, int32_t* count, int32_t* stack, int32_t* error);
int32_t gt3xte(const int32_t* model, const int32_t* element, int32_t* face, int32_t* code, int32_t* error);
int32_t gt3xtr(const int32_t* model, const int32_t* ttrs, int32_t* count, int32_t* datums, int32_t* ranks,
               int32_t* error);
int32_t gt3xx3(const int32_t* model, const int32_t* element, int32_t* count, int32_t* stack, int32_t* error);
// Four results come out of one selection, each count standing directly before the result it
// belongs to.
int32_t gt3xqe(const int32_t* model, const int32_t* selection, int32_t* ttrsCount, int32_t* ttrs,
               int32_t* extraCount, int32_t* extra, int32_t* egrCount, int32_t* egr, int32_t* tolCount,
               int32_t* tolerances, int32_t* error);

// Annotations and texts.
int32_t gt3rgd(const int32_t* model, const int32_t* satellite, int32_t* annotation, int32_t* stack, int32_t* count,
               int32_t* error);
int32_t gt3rg1(const int32_t* model, const int32_t* satellite, int32_t* annotation, int32_t* error);
int32_t gt3rg2(const int32_t* model, const int32_t* satellite, int32_t* annotations, int32_t* count,
               int32_t* error);
// Unlike in gt3xqe, each count follows its array: anchorCount after anchors, furtherCount after
// further.
int32_t t3grptz(const int32_t* model, const int32_t* annotation, int32_t* hasAnchors, int32_t* pointed,
                int32_t* anchors, int32_t* anchorCount, int32_t* further, int32_t* furtherCount, int32_t* error);
int32_t t3grtxt(const int32_t* model, const int32_t* text, int32_t* lineCount, int32_t* lengths, int32_t* lines,
                int32_t* error);

// Element stacks and geometry.
int32_t asgusc(const int32_t* source, const int32_t* target, int32_t* error);
int32_t asgusp(const int32_t* stack, const int32_t* element, int32_t* count, int32_t* error);
int32_t asguss(const int32_t* stack, const int32_t* element, int32_t* position, int32_t* error);
int32_t facsurf2(const int32_t* element, int32_t* stack, int32_t* count);
int32_t solsurf(const int32_t* solid, int32_t* surface, int32_t* count);
// No size for pathData appears in the arguments, so the caller has to know how many doubles to
// provide.
int32_t girpth(const int32_t* model, const int32_t* element, int32_t* first, int32_t* last, double* pathData,
               int32_t* error);

}  // extern "C"
#pragma GCC visibility pop
