// The disc file system: buffered, read-only files over the disc library, installed as the
// engine's eleven file functions, and the blocking disc read that keeps the console alive while
// it waits (the disc-error screen and the services it runs meanwhile: GCN/diskerror.h).
#pragma once
#include <atomic>
#include <cstddef>

#include "dvd/dvd.h"
#include "rwcore.h"
#include "types.h"

#define DL_WINDOW_SIZE 10240

struct DLFILE {
    alignas(32) u8 buffer[DL_WINDOW_SIZE];
    DVDFileInfo fileInfo;
    u32 position;      // POS: logical read position
    u32 size;          // SOF
    u32 bufferPos;     // index in buffer of the byte at POS; DL_WINDOW_SIZE = nothing to serve
    int mode;          // 1 = read
    u32 windowStart;   // file offset the window was filled from
    u32 windowLength;  // bytes of the file the window holds (the rest of the transfer is padding)
};

extern int FSOpenFiles;
extern std::atomic<int> DVDReadInProgress;
extern std::atomic<int> DVDLastReadLength;

int dlAccessToMode(const char* mode);

int DolphinInstallFileSystem();
// The plug-in's open and close callbacks (the engine calls them; tests may call them directly).
void* _rwDolphinFSOpen(void* instance, RwInt32 offset, RwInt32 size);
void* _rwDolphinFSClose(void* instance, RwInt32 offset, RwInt32 size);

int dlFexist(const char* name);
void* dlFopen(const char* name, const char* mode);
int dlFclose(void* record);
size_t dlFread(void* buffer, size_t size, size_t count, void* record);
size_t dlFwrite(const void* buffer, size_t size, size_t count, void* record);
char* dlFgets(char* buffer, int n, void* record);
int dlFputs(const char* buffer, void* record);
int dlFeof(void* record);
int dlFseek(void* record, long offset, int origin);
int dlFflush(void* record);
int dlFtell(void* record);

// One blocking read: the byte count, or a negative disc result. Fails (-1) when the request
// cannot start, or when the program quits while the read waits.
long dlDVDRead(DVDFileInfo* file, void* buffer, long length, long offset);
void DVDReadCallback(s32 result, DVDFileInfo* file);
