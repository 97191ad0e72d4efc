#include "LexaroApp.h"

int main(int argc, char** argv) { return lexaro::CLexaroApp().Run(argc, argv); }
