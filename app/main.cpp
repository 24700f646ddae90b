// The application executable only runs the application's entry.
#include "shell/KestrevaneMain.h"

int main(int argc, char** argv) { return kestrevane::KestrevaneMain::run(argc, argv); }
