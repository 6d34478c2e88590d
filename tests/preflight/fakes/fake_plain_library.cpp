// fake_plain_library.cpp: a library that loads but exports no
// DllRegisterServer, for the component that cannot be registered.
extern "C" __attribute__((visibility("default"))) int fakeLibraryVersion() { return 1; }
