// The GL driver (Mesa, kept loaded by the graphics layer) holds blocks until the process ends,
// and fontconfig keeps a one-time cache; they are the libraries', not leaks of ours.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:_dri.so\nleak:libgallium\nleak:libLLVM\nleak:libEGL_mesa\nleak:libglapi\n"
         "leak:libGLX_mesa\nleak:libgbm\nleak:libdrm\nleak:libEGL.so\nleak:libOpenGL\n"
         "leak:libfontconfig.so\n";
}
