#include "Application.h"

int main(int argc, char** argv) { return lexaro::Application().run(argc, argv); }
