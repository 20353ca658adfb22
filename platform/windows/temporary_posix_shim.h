// TEMPORARY, Windows build only, until the files' calls reach the system through platform/
// (the save service): the POSIX names that device/dos.cpp and host/capture/output_file.cpp
// use and MinGW-w64 lacks, force-included into those two files only, so that device/ and
// host/capture/ compile whole. No call here does what its name says on Linux; each does
// the nearest harmless thing, so that DOS's calls give error codes and the save takes its
// fallbacks:
// - no unnamed file (device/dos.cpp already asks for O_TMPFILE by #ifdef), no hard link
//   (linkat fails), locks always granted, no owner or mode copied;
// - a FIFO cannot be opened without blocking (O_NONBLOCK is nothing), a link is followed
//   (O_NOFOLLOW is nothing);
// - fsync is _commit; the CRT's rename neither replaces an existing file nor renames an
//   open one (its opens do not share deletion), so a save falls back to writing in place.
#pragma once
#include <errno.h>
#include <fcntl.h>
#include <io.h>
#include <sys/types.h>

#define O_CLOEXEC _O_NOINHERIT
#define O_NOFOLLOW 0
#define O_NONBLOCK 0
#define F_GETFL 3
#define F_SETFL 4
#define EDQUOT 0x7fff  // no such error here
#define AT_FDCWD (-100)
#define AT_SYMLINK_FOLLOW 0x400
#define AT_EMPTY_PATH 0x1000
#define LOCK_EX 2
#define LOCK_NB 4

using uid_t = short;  // the types of struct stat's st_uid and st_gid
using gid_t = short;

inline int fcntl(int, int, ...) { return 0; }
inline int linkat(int, const char*, int, const char*, int) {
  errno = ENOSYS;
  return -1;
}
inline int flock(int, int) { return 0; }
inline uid_t geteuid() { return 1; }
inline gid_t getegid() { return 1; }
inline int fchown(int, uid_t, gid_t) { return 0; }
inline int fchmod(int, unsigned) { return 0; }
inline int fsync(int fd) { return _commit(fd); }
