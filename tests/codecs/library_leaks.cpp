// Leaks inside the libraries the decoders use, known and not ours to mend,
// so that LeakSanitizer reports only our own. Kept in step with
// fuzz/codecs_input/lsan.supp.

// libXpm's colour-table parser drops a few bytes on some malformed tables
// (Debian 3.5.12), one allocation per refused file.
extern "C" const char* __lsan_default_suppressions() { return "leak:xpmParseColors\n"; }
