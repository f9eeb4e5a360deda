// Error numbers as DOS and the Pascal run time report them. The program's
// error table and import logic depend on these exact values.
#pragma once

namespace pc {

enum DosError : int {
  kDosOk = 0,
  kDosInvalidFunction = 1,
  kDosFileNotFound = 2,
  kDosPathNotFound = 3,
  kDosTooManyOpenFiles = 4,
  kDosAccessDenied = 5,
  kDosInvalidHandle = 6,
  kDosNotEnoughMemory = 8,
  kDosInvalidAccess = 12,
  kDosInvalidDrive = 15,
  kDosNotSameDevice = 17,
  kDosNoMoreFiles = 18,
  kDosReadError = 100,         // a block read failed
  kDosWriteError = 101,        // a block write failed (disk full)
  kDosFileNotOpen = 103,
  kDosInvalidNumber = 106,     // a text file's number did not parse
  kDosCriticalBase = 150,      // 150 + critical-error code
  kDosWriteProtected = 150,
  kDosDriveNotReady = 152,
  kDosCrcError = 154,
  kDosSeekError = 156,
  kDosSectorNotFound = 158,
  kDosWriteFault = 160,
  kDosReadFault = 161,
  kDosGeneralFailure = 162,
  kDosHeapOverflow = 203,
};

}  // namespace pc
