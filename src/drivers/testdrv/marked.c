/* A minimal driver whose constructor leaves a mark in the process
 * environment, so a test can tell whether any of its code ran. */
#include <stdlib.h>

#include "drivers/abi/qtdr_driver.h"

/* The loader runs this when it maps the module, before any entry point can be called. The final 1
   makes setenv replace a value that is already there. */
__attribute__((constructor)) static void LeaveMark(void) { setenv(MARK_NAME, "1", 1); }

/* A tentative definition, which C allows. It lets GetDevCaps take the address of the record before
   the initialised definition further down. */
static DriverImageType image;
/* The leading 6 counts the characters after it, brackets included. There is no terminating zero. */
static const uint8_t kKey[] = {6, '[', 'M', 'A', 'R', 'K', ']'};
static uint16_t value = 1;

static CapsType* GetDevCaps(void) { return &image.Caps; }
static ErrorType* GetError(void) { return NULL; }
static void ReadConfig(uint16_t first, const uint8_t* key, uint16_t v) {
  (void)first;
  (void)key;
  value = v;
}
static uint8_t WriteConfig(uint16_t first, const uint8_t** key, uint16_t* v) {
  (void)first;
  *key = kKey;
  *v = value;
  /* 0 tells the caller that no further setting follows. */
  return 0;
}
static uint8_t Open(MIDI_InProcType in_proc, uint16_t host_data) {
  (void)in_proc;
  (void)host_data;
  return 0;
}
static void Close(void) {}
static void Put(uint8_t data) { (void)data; }
static void InitResource(void) {}

static DriverImageType image = {
    {'Q', 'T', 'D', 'R'}, GetDevCaps, GetError, ReadConfig, WriteConfig, Open, Close, Put, InitResource,
    NULL, NULL, NULL, NULL, NULL,
    {0x0100, 16, 16, 1, MIDI_GM, "", DRIVER_NAME, "", 0, 0, 0, 0, NULL, NULL, NULL}};

QTDR_EXPORT DriverImageType* QTDR_GetImage(void) { return &image; }
