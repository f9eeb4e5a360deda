/* Checking a value read from a driver's settings file. The file is plain
 * text that anyone can edit, and a driver puts its values straight into
 * port addresses, interrupt lines and shift counts; so each setting accepts
 * only what its settings requester offers and falls back to its default
 * otherwise. A driver describes its settings as a table of these records. */
#ifndef SEQDECK_DRIVERS_ABI_QTDR_SETTINGS_H
#define SEQDECK_DRIVERS_ABI_QTDR_SETTINGS_H

#include "drivers/abi/qtdr_common.h"

QTDR_BEGIN_DECLS

/* One setting: the values its requester's radios offer, and its default. */
typedef struct QtdrSettingType {
  const uint16_t* Choices;
  uint16_t Count;
  uint16_t Default;
} QtdrSettingType;

/* `value` when it is one of the setting's choices, else the default. */
static inline uint16_t QtdrCheckSetting(const QtdrSettingType* setting, uint16_t value) {
  for (uint16_t i = 0; i < setting->Count; ++i) {
    if (setting->Choices[i] == value) return value;
  }
  return setting->Default;
}

QTDR_END_DECLS

#endif
