/* The contract between SEQDECK and a MIDI driver module.
 *
 * A driver is an ELF shared object NAME.drv in the program directory. It
 * carries the signature "QTDR" as the contents of the ELF section named by
 * QTDR_SIGNATURE_SECTION (QTDR_DRIVER_SIGNATURE() puts it there), which the
 * host reads from the file before it lets any of the driver's code run. It
 * exports one C function, QTDR_IMAGE_SYMBOL, that returns its image record.
 *
 * The image record keeps the order of the 16-bit images: signature, the
 * eight entry points, the host service slots, then the capability record.
 * The host fills the service slots right after loading and before calling
 * any entry point. Everything a driver hands out (the record, its texts,
 * error records, requester resources, key texts) lives in the module and is
 * valid only while it is loaded.
 *
 * Strings: a key text (MIDI_ReadConfig, MIDI_WriteConfig) is length-prefixed:
 * byte 0 the length, then the characters. The texts of CapsType point at
 * their first character and end at their zero byte. */
#ifndef SEQDECK_DRIVERS_ABI_QTDR_DRIVER_H
#define SEQDECK_DRIVERS_ABI_QTDR_DRIVER_H

#include "drivers/abi/qtdr_common.h"
#include "drivers/abi/qtdr_gui.h"
#include "drivers/abi/qtdr_pc.h"

QTDR_BEGIN_DECLS

#define DRV_SIGNATURE "QTDR"
#define DRV_INDENT 0x51544452u /* "QTDR" read as a big-endian number */
#define QTDR_SIGNATURE_SECTION ".qtdr_signature"
#define QTDR_IMAGE_SYMBOL "QTDR_GetImage"

enum { DRVERR_OK = 0, DRVERR_NOT_FOUND = 1, DRVERR_NO_MEM = 2, DRVERR_UNKNOWN = 3 };
enum { CONFIG_NEXT = 0, CONFIG_FIRST = 1 };
enum { CM_CLOSE_REQ = 1, CM_DRIVER_ERR = 2, CM_UNSEL_RADIO = 3, CM_SEL_RADIO = 4, CM_MAXSPEED = 5 };
enum { MIDI_VQ = 1, MIDI_GM = 2 };

/* What a driver reports about its target. */
typedef struct CapsType {
  uint16_t Version;
  uint8_t NumCh;
  uint8_t NumPoly;
  uint8_t IO;
  uint8_t Mode; /* MIDI_VQ or MIDI_GM; the host reads it each time */
  const char* Rights;
  const char* Name; /* at most 38 characters */
  const char* Description;
  uint16_t X, Y, W, H; /* the settings requester on the 640 x 350 screen */
  TextType* Res_Title; /* NULL: no settings requester */
  GFXLayerType* Res_GFXLayer;
  GadgetType* Res_Gadgets;
} CapsType;
QTDR_LAYOUT(CapsType, 64);
QTDR_FIELD_AT(CapsType, Rights, 8);
QTDR_FIELD_AT(CapsType, X, 32);
QTDR_FIELD_AT(CapsType, Res_Title, 40);

/* Why the last MIDI_Open failed. */
typedef struct ErrorType {
  uint16_t Title; /* language text number */
  PageType* Page1;
  PageType* Page2;
  GadgetType* Gad1;
  GadgetType* Gad2;
} ErrorType;
QTDR_LAYOUT(ErrorType, 40);

/* The host's MIDI input routine: one complete message per call, made from
 * the driver's interrupt handler with interrupts disabled. */
typedef void (*MIDI_InProcType)(uint16_t Status, uint16_t Data1, uint16_t Data2);
typedef void (*QtTimerProcType)(void);

/* The eight entry points, in table order. */
typedef CapsType* (*MIDI_GetDevCapsType)(void);
typedef ErrorType* (*MIDI_GetErrorType)(void);
typedef void (*MIDI_ReadConfigType)(uint16_t First, const uint8_t* Key, uint16_t Value);
/* Sets *Key to a length-prefixed key text of the driver and *Value; returns
 * nonzero when at least one more pair follows. */
typedef uint8_t (*MIDI_WriteConfigType)(uint16_t First, const uint8_t** Key, uint16_t* Value);
/* 0 = success. The driver counts as open even when it fails. */
typedef uint8_t (*MIDI_OpenType)(MIDI_InProcType InProc, uint16_t HostData);
typedef void (*MIDI_CloseType)(void);
typedef void (*MIDI_PutType)(uint8_t Data);
typedef void (*MIDI_InitResourceType)(void);

/* The host services. Periods are in PIT input clocks (1 193 180 per
 * second); Add_Timer returns the slot 1..4, or 0 when none is free. A timer
 * routine runs in the timer interrupt with interrupts disabled. */
typedef uint8_t (*Add_TimerType)(QtTimerProcType Proc, uint32_t Period);
typedef void (*Modify_TimerType)(uint8_t Slot, uint32_t Period);
typedef void (*Remove_TimerType)(uint8_t Slot);
/* Data is an ErrorType* for CM_DRIVER_ERR, a GadgetType* for the radio
 * messages; the result means something for CM_MAXSPEED only. */
typedef uint16_t (*DriverCallbackType)(uint16_t Msg, void* Data);

typedef struct DriverImageType {
  char Indent[4]; /* "QTDR" */
  MIDI_GetDevCapsType MIDI_GetDevCaps;
  MIDI_GetErrorType MIDI_GetError;
  MIDI_ReadConfigType MIDI_ReadConfig;
  MIDI_WriteConfigType MIDI_WriteConfig;
  MIDI_OpenType MIDI_Open;
  MIDI_CloseType MIDI_Close;
  MIDI_PutType MIDI_Put;
  MIDI_InitResourceType MIDI_InitResource;
  /* Written by the host after loading; NULL in the module. */
  Add_TimerType Add_Timer;
  Modify_TimerType Modify_Timer;
  Remove_TimerType Remove_Timer;
  DriverCallbackType DriverCallback;
  const QtPcServicesType* Pc;
  CapsType Caps;
} DriverImageType;
QTDR_FIELD_AT(DriverImageType, MIDI_GetDevCaps, 8);
QTDR_FIELD_AT(DriverImageType, Add_Timer, 72);
QTDR_FIELD_AT(DriverImageType, Pc, 104);
QTDR_FIELD_AT(DriverImageType, Caps, 112);
QTDR_LAYOUT(DriverImageType, 176);

typedef DriverImageType* (*QTDR_GetImageType)(void);

/* The one function a driver exports:
 *   QTDR_EXPORT DriverImageType* QTDR_GetImage(void) { return &image; }
 * Modules are built with hidden visibility; only this symbol is exported. */
#define QTDR_EXPORT QTDR_EXTERN_C __attribute__((visibility("default")))

/* Marks a module as a driver: place once in one source file of the driver.
 * The section holds exactly the four signature bytes. */
#define QTDR_DRIVER_SIGNATURE()                                                  \
  __attribute__((section(QTDR_SIGNATURE_SECTION), used, aligned(1)))             \
  const char qtdr_signature_[4] = {'Q', 'T', 'D', 'R'}

QTDR_END_DECLS

#endif
