#pragma once

namespace lexaro {

// Results of the conversion job's operations.
enum JobResult : int {
    kJobOk = 0,
    kJobCannotOpen = -1,     // no document is open
    kJobPageNotWritten = -2, // page content not written into the document part
    kJobOutOfMemory = -4,
    kJobFileError = -5,
    kJobOtherFailure = -6,
    kJobStopped = -7,        // a stop signal came: nothing converted
};

}  // namespace lexaro
