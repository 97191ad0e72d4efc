// Kelpra: writes one zip archive from the files of one folder tree.
// Loaded at run time with dlopen; the three entry points are bound by name.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

#define KELPRA_EXPORT __attribute__((visibility("default")))

// Creates the archive file (replacing one of that name). 0 on success, -1 otherwise.
KELPRA_EXPORT int CreateZip_kr(const char* zipPath);
// Adds every non-hidden file below folder, names relative to folder. Always 0.
KELPRA_EXPORT int AddDir_kr(const char* folder);
// Writes the central directory and closes the archive. 0 on success (or when
// nothing was open), -1 when closing failed.
KELPRA_EXPORT int CloseZip_kr(void);

typedef int (*CreateZipFn)(const char*);
typedef int (*AddDirFn)(const char*);
typedef int (*CloseZipFn)(void);

#ifdef __cplusplus
}
#endif
