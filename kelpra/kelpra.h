// Kelpra: writes one zip archive from the files of one folder tree.
// Loaded at run time with dlopen; the three entry points are bound by name.
// Each calling thread has its own archive: threads may write zips at once.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

#define KELPRA_EXPORT __attribute__((visibility("default")))

// Creates the archive file (replacing one of that name), first closing the
// thread's previous archive if still open. 0 on success, -1 otherwise.
KELPRA_EXPORT int CreateZip_kr(const char* zipPath);
// Adds every non-hidden file below folder, names relative to folder. 0 on
// success; -1 when no archive is open or a file or folder could not be read
// or written (the archive is then failed: closing it gives -1).
KELPRA_EXPORT int AddDir_kr(const char* folder);
// Writes the central directory, flushes the archive to disk and closes it.
// 0 on success (or when nothing was open); -1 when closing or any earlier
// step failed, and the archive file is then removed. The archive is closed
// either way.
KELPRA_EXPORT int CloseZip_kr(void);

typedef int (*CreateZipFn)(const char*);
typedef int (*AddDirFn)(const char*);
typedef int (*CloseZipFn)(void);

#ifdef __cplusplus
}
#endif
