// The real configurations, as private copies for this test program.
//
// Opening a configuration locks it exclusively, as the platform does; test programs run side by side
// would otherwise refuse each other the shared files now and then. Each program copies them once
// into a folder of its own, removed when it ends.
#pragma once

#include <filesystem>

namespace qw::test {

// The folder of the copies (the real files with extension .MD); empty of them when there are none.
const std::filesystem::path& RealCorpusDir();

}  // namespace qw::test
