// The designer's process entry. The start-up record and the hand-over to the
// window library are being brought up; until then the program only exits.
int main() { return 0; }
