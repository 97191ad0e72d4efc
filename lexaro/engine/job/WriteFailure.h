#pragma once

#include <string>

namespace lexaro {

// The cause of a failed write into folder, in words for a message: "no space
// left on the output folder's disk", "the file-size limit was reached",
// "permission denied", ... error is the errno the write left. When it names
// no cause (a library that lost it), the folder's free space and whether a
// SIGXFSZ came during the job are looked at.
std::string DescribeWriteFailure(int error, const std::string& folder, bool fileSizeLimitSignalled);

}  // namespace lexaro
