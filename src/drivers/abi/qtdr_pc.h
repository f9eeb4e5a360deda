/* The PC services a driver may use. A driver reaches hardware only through
 * this table: the host fills it for the machine the driver runs on and stores
 * its address in the driver's image record before the first call into the
 * driver (see qtdr_driver.h). Every service takes the table's Context as its
 * first argument. Drivers never link against the host. */
#ifndef SEQDECK_DRIVERS_ABI_QTDR_PC_H
#define SEQDECK_DRIVERS_ABI_QTDR_PC_H

#include "drivers/abi/qtdr_common.h"

QTDR_BEGIN_DECLS

/* An interrupt vector entry: routine(context) is called with interrupts
 * disabled. Same layout as the virtual PC's vector table entries. */
typedef struct QtVectorType {
  void (*Routine)(void* context);
  void* Context;
} QtVectorType;
QTDR_LAYOUT(QtVectorType, 16);

/* Raising this number means an incompatible change of the table. */
#define QTDR_PC_SERVICES_VERSION 1

typedef struct QtPcServicesType {
  uint32_t Version; /* QTDR_PC_SERVICES_VERSION */
  uint32_t Size;    /* sizeof(QtPcServicesType) as the host built it */
  void* Context;

  /* I/O ports (unmapped ports read 0xFF). PIC masks and EOI go through
   * ports 20h/21h and A0h/A1h like on the real machine. */
  uint8_t (*InByte)(void* context, uint16_t port);
  void (*OutByte)(void* context, uint16_t port, uint8_t value);
  uint16_t (*InWord)(void* context, uint16_t port);
  void (*OutWord)(void* context, uint16_t port, uint16_t value);

  /* CLI / STI. They nest: interrupts come back with the outermost Enable. */
  void (*DisableInterrupts)(void* context);
  void (*EnableInterrupts)(void* context);

  /* Interrupt vector table. SetVector returns the entry it replaces. IRQ n
   * of the master PIC is vector 8 + n, of the slave 70h + n - 8. */
  QtVectorType (*GetVector)(void* context, uint8_t number);
  QtVectorType (*SetVector)(void* context, uint8_t number, QtVectorType handler);

  /* BIOS data: the equipment word and the number of serial ports it lists. */
  uint16_t (*EquipmentWord)(void* context);
  uint8_t (*SerialPortCount)(void* context);

  /* The mouse driver's interrupt line: 0 for a PS/2 mouse, the IRQ of a
   * serial or bus mouse, -1 when no mouse is installed. */
  int (*MouseIrq)(void* context);

  /* Waiting: Wait returns after the next interrupt or input event (a wait
   * loop calls it instead of spinning); Delay waits that many microseconds
   * of PC time with interrupts running. */
  void (*Wait)(void* context);
  void (*Delay)(void* context, uint32_t microseconds);

  /* PC time: nanoseconds since power-on. */
  int64_t (*Now)(void* context);
} QtPcServicesType;

QTDR_END_DECLS

#endif
