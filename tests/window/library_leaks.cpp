// Leaks inside Qt Quick, known and not ours to mend, so that LeakSanitizer
// reports only our own.

// Qt 6.4's file dialog (Quick Controls implementation) tints its icons into
// pixmaps whose scene-graph textures are never freed once the window that
// drew them is gone; every test that opens the dialog would report them.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:QQuickIconImage\n"
           "leak:QSGRenderContext::textureForFactory\n";
}
