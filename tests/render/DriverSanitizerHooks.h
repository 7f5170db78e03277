#pragma once
// Sanitizer hooks for a test binary that loads Mesa's GL driver. Include from exactly one source of
// each such binary: they are definitions the sanitizer runtime looks up by name.

// What Mesa's driver keeps until the process ends is not ours to free.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:swrast_dri.so\nleak:libgallium\nleak:libEGL_mesa.so\nleak:libLLVM\nleak:libglapi.so\n";
}

// The leak checker's tracking of dynamic TLS blocks can take a block of the driver's (loaded with
// dlopen) for a header of an old glibc and scan a bogus range, crashing at exit depending on where the
// block happens to land. The static TLS and every thread's stack are still scanned.
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }
