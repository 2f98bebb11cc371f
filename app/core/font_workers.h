#pragma once

class QThreadPool;

namespace kovnel {

// The workers that lay text out or shape it with the application's fonts (the UDF sheet, the
// PDF export). Those fonts go with the application object, and a worker still shaping then
// aborts the program: on its way out the application waits for every job still running here.
QThreadPool *fontWorkers();

} // namespace kovnel
