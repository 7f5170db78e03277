// What Mesa's driver keeps until the process ends is not ours to free.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:swrast_dri.so\nleak:libgallium\nleak:libEGL_mesa.so\nleak:libLLVM\nleak:libglapi.so\n";
}
