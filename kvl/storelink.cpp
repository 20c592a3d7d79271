// A program of nothing but the store and the subsystems below it, linked
// whole (every object of their libraries, not only what a tool pulls in):
// it links only while no code there calls a subsystem above the store
// except through a seam of doc/services.h. Built, never run.
int main() { return 0; }
