// A library of the imaging kit whose entries live in the kernel library it
// depends on; looking an entry up in it finds the kernel's.
extern "C" int ltkitPartMarker() { return 1; }
