#pragma once

class QThreadPool;

// The program's own pool for work taken off the GUI thread. Qt's raster painting and image
// conversions wait on the global pool's threads, so a long job of ours held there would stall
// the window's painting for as long as it runs (on two cores the global pool has two threads).
QThreadPool* backgroundPool();
