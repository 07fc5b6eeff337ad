// The ".FUC" archive reader. While an archive is open its eight file functions stand in the
// engine's file interface: names found in the archive are served from it (each member unpacked
// whole into memory when first read), any other name goes to the file functions that were
// installed before (the disc file system). Problems go to the error callback with a FUCERROR
// code; the load-display callback runs before each member is unpacked (main thread only).
// One archive at a time; every entry point takes the reader's lock.
#pragma once
#include <cstddef>

#include "types.h"

// File layout (little-endian).
#define FUC_HEADER_MAGIC ".FUC"
#define FUC_HEADER_VERSION "01"
#define FUC_TOC_ALIGNMENT 4
#define FUC_COMPRESSION_LEVEL 9
#define FUC_HEADER_SIZE 16
#define FUC_MAX_OPEN_FILES 10
#define FUC_FILE_MAGIC 0x4355462Eu
#define FUC_MEMORY_NAME "Memory-resident file"

enum FUCERROR {
    FUCERROR_NONE = 0,
    FUCERROR_EOF = 1,             // read or line read at end of file
    FUCERROR_NOTFOUND = 2,        // existence test found the name nowhere
    FUCERROR_NOTOPEN = 3,         // no archive open, or the archive file cannot be opened
    FUCERROR_TOOMANYFILES = 4,    // all open-file slots in use
    FUCERROR_NOMEMORY = 5,        // an allocation failed
    FUCERROR_BUFFERTOOSMALL = 6,  // the lent buffer (or the inflate output) is too small
    FUCERROR_OUTSIDEFS = 7,       // the outside file system failed
    FUCERROR_SEEK = 8,            // seek before a file's start; archive not positionable
    FUCERROR_CORRUPT = 9,         // bad header, table, packed data or size
    FUCERROR_NOINTERFACE = 10,    // the engine's file interface is unavailable
};

typedef void (*FUCErrorCallbackFunc)(void* where, FUCERROR code, ...);
typedef void (*FUCLoadDisplayFunc)();

// A file open inside the archive.
struct FUCFILE {
    u32 magic;  // FUC_FILE_MAGIC
    int entry;
    u32 size;
    u32 position;
    int eof;
};

// The open archive.
struct FUCTOC {
    char* name;
    const u8* memoryBase;  // memory-resident image, else NULL
    u32 memoryLength;      // its recorded length
    void* file;            // archive on disc: handle from the saved file functions
    u32 memoryPosition;
    int compressionLevel;
    u32 entryCount;
    u32 dataEnd;
    u32 fileLength;
    u32** dataOffset;
    u32** unpackedSize;
    char** path;      // normalised: drive dropped, '/' separators
    char** baseName;  // after the last separator
    u8* tocBuffer;
    int matchFullPath;
    int memoryResident;
    FUCFILE* openFiles[FUC_MAX_OPEN_FILES];
};

extern FUCTOC* pFUCTOC;
extern u8* pFUCFB;
extern u8* pFUCFBInFile;
extern unsigned int FUCFBSize;
extern int FUCFBDynamic;
extern int FUCFBTOCEntry;
extern int SavedRWFileFunctionsSet;

// With memoryResident nonzero, `name` is the address of an archive image registered with
// FUCRegisterMemoryImage. 1 when open, else 0.
int FUCOpen(char* name, int matchFullPath, int memoryResident);
void FUCClose();
void FUCSetFileBuffer(void* buffer, unsigned int size);
void FUCSetErrorCallback(FUCErrorCallbackFunc callback);
void FUCSetLoadDisplay(FUCLoadDisplayFunc callback);
int FUCFindFile(const char* name);
int FUCSeek(int entry);
int FUCLoadTextureDictionary();
// Holds the reader's (recursive) lock across several calls, so that no other thread uses the
// reader in between (the reaction loader's read and closes). Every FUCLock needs its FUCUnlock.
void FUCLock();
void FUCUnlock();

// Records the length of an archive image held in memory so that FUCOpen can bound its reads
// (eight at a time). A length of 0 forgets the image (its slot is reused).
void FUCRegisterMemoryImage(const void* image, unsigned int length);

// The replacement file functions.
int _FUCfexist(const char* name);
void* _FUCfopen(const char* name, const char* mode);
int _FUCfclose(void* handle);
size_t _FUCfread(void* buffer, size_t size, size_t count, void* handle);
char* _FUCfgets(char* buffer, int n, void* handle);
int _FUCfeof(void* handle);
int _FUCfseek(void* handle, long offset, int origin);
int _FUCftell(void* handle);

// zlib's allocation callbacks over the engine's memory functions.
void* ZMallocWrapper(void* opaque, unsigned int items, unsigned int size);
void ZFreeWrapper(void* opaque, void* p);

// The compiled-in archive of font 1 and its length.
extern unsigned char arialbd4_fuc[];
extern const unsigned int arialbd4_fuc_length;
