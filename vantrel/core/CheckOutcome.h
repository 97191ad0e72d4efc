#pragma once

namespace vantrel {

// Result of a version check, as the window keeps it.
enum CheckOutcome {
  CHECK_NONE = 0,
  CHECK_NO_CONNECTION = 2,
  CHECK_BAD_MANIFEST = 4,
  CHECK_NO_VERSION = 5,
  CHECK_UP_TO_DATE = 6,
  CHECK_FILE_UPDATE = 8,
  CHECK_SETUP_UPDATE = 9,
};

inline bool isNewRelease(int outcome) {
  return outcome == CHECK_FILE_UPDATE || outcome == CHECK_SETUP_UPDATE;
}

}  // namespace vantrel
