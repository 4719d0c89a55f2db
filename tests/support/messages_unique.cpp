// Every subsystem keeps its texts in its own messages header, all in namespace qw::msg. Two headers
// that define the same constant with different texts would silently break one subsystem's report
// lines (the linker keeps one of them); including them all in one file turns that into a compile error.
#include "content/messages.h"
#include "engine/messages.h"
#include "storage/messages.h"
#include "walk/messages.h"
