// For test processes that draw text under the address sanitizer: fontconfig keeps the fonts
// it matched for the life of the process and holds parts of them through offsets that the
// leak check cannot follow, so at exit they would be reported as lost. Linked into a test
// executable, this tells the leak check so.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
