// Leaks inside Qt Quick, known and not ours to mend, so that LeakSanitizer
// reports only our own.

// Qt 6.4's file dialog (Quick Controls implementation) tints its icons into
// pixmaps whose scene-graph textures are never freed once the window that
// drew them is gone; every test that opens the dialog would report them.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:QQuickIconImage\n"
           "leak:QSGRenderContext::textureForFactory\n";
}

// Qt is built without frame pointers: only the slow unwinder sees the Qt
// frames the suppressions above name.
extern "C" const char* __asan_default_options() { return "fast_unwind_on_malloc=0"; }
