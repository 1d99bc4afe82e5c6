// The pellix executable: everything else is in the pellix-app library.
#include "root/app_description.hpp"

int main() { return pellix::app_main(); }
