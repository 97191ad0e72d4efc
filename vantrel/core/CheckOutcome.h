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
  CHECK_REFUSED = 10,      // no valid signature, or no digest to bind the file
  CHECK_REPLAYED = 11,     // signed, but older than a manifest already accepted
  CHECK_SYSTEM_WIDE = 12,  // newer release, but the application folder is not writable
  CHECK_NO_KEY = 13,       // no release key configured: nothing can be verified
  CHECK_UNRECORDED = 14,   // signed and new, but its issue number could not be remembered
};

inline bool isNewRelease(int outcome) {
  return outcome == CHECK_FILE_UPDATE || outcome == CHECK_SETUP_UPDATE;
}

}  // namespace vantrel
