#pragma once

// A process started with standard input, output or error closed would hand those numbers to
// the next files it opens: a read of "standard input" would then wait on some other file, and
// a write to "standard output" could land in the database. Each closed one is opened on
// /dev/null instead. Called first in main, before anything opens a file.
namespace StandardStreams {

void keepOpen();

} // namespace StandardStreams
