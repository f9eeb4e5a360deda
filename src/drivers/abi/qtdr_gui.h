/* The toolkit records a driver declares for its settings requester and its
 * error messages. The GUI toolkit uses these very types for its own screens,
 * so a driver's resources are drawn and operated like any other.
 *
 * Differences from 16-bit real-mode images: pointers are native pointers,
 * and a pointer to a text (TextPType.Text) points at its first character;
 * the text ends at its zero byte. */
#ifndef SEQDECK_DRIVERS_ABI_QTDR_GUI_H
#define SEQDECK_DRIVERS_ABI_QTDR_GUI_H

#include "drivers/abi/qtdr_common.h"

QTDR_BEGIN_DECLS

/* WriteType: alignment of a text record. Every constant of this contract
 * carries its group's prefix: a C enum's names are global, and the toolkit
 * has routines of the same plain names (FillBox, for one). */
enum { ALIGN_LEFT = 0, ALIGN_CENTER = 1, ALIGN_RIGHT = 2, ALIGN_PLEFT = 3, ALIGN_PCENTER = 4, ALIGN_PRIGHT = 5 };

/* A drawn text whose Text is a number of the language text table. */
typedef struct TextType {
  struct TextType* Next;
  int16_t X;
  int16_t Y;
  uint8_t Pen;
  uint8_t WType;
  uint8_t Font;
  uint16_t Text;
} TextType;
QTDR_LAYOUT(TextType, 24);
QTDR_FIELD_AT(TextType, Text, 16);

/* The same with the text itself: Text points at the first character of a
 * zero-terminated text. */
typedef struct TextPType {
  struct TextPType* Next;
  int16_t X;
  int16_t Y;
  uint8_t Pen;
  uint8_t WType;
  uint8_t Font;
  const char* Text;
} TextPType;
QTDR_LAYOUT(TextPType, 24);
QTDR_FIELD_AT(TextPType, Text, 16);

/* A bitmap cut-out drawn with a mask from the same bitmap. Wide is the width
 * in bytes minus one. */
typedef struct MaskGFX_Type {
  uint8_t GFX;
  int16_t x;
  int16_t y;
  int16_t Wide;
  int16_t Heigh;
  uint16_t XPos;
  uint16_t Ypos;
  uint16_t XPosM;
  uint16_t YposM;
  uint16_t BmpWide;
} MaskGFX_Type;
QTDR_LAYOUT(MaskGFX_Type, 20);

/* A bitmap cut-out drawn as a box. */
typedef struct GFX_Type {
  uint8_t GFX;
  int16_t x;
  int16_t y;
  int16_t Wide;
  int16_t Heigh;
  uint16_t XPos;
  uint16_t Ypos;
  uint16_t BmpWide;
} GFX_Type;
QTDR_LAYOUT(GFX_Type, 16);

/* Layer kinds (GFXLayerType.GFXType) and their records. */
enum {
  LAYER_TXT = 0,      /* TextType */
  LAYER_PTXT = 1,     /* TextPType */
  LAYER_RECT = 2,     /* RectType */
  LAYER_FILLBOX = 3,  /* FillBoxType */
  LAYER_MASKGFX = 4,  /* MaskGFX_Type */
  LAYER_GFX = 5,      /* GFX_Type */
  LAYER_PIXEL = 6,    /* PixelType */
  LAYER_COL3RECT = 7, /* Col3RectType */
  LAYER_VERTLINE = 8, /* VertLineType */
  LAYER_HORILINE = 9, /* HoriLineType */
  LAYER_GROUP = 10    /* GroupType */
};

typedef struct RectType {
  int16_t x, y, w, h;
  uint8_t Col;
} RectType;
QTDR_LAYOUT(RectType, 10);

typedef struct FillBoxType {
  int16_t x, y, w, h;
  uint8_t Col;
} FillBoxType;
QTDR_LAYOUT(FillBoxType, 10);

typedef struct PixelType {
  int16_t x, y;
  uint8_t Col;
} PixelType;
QTDR_LAYOUT(PixelType, 6);

typedef struct Col3RectType {
  int16_t x, y, w, h;
  uint8_t Col1, Col2, Col3;
} Col3RectType;
QTDR_LAYOUT(Col3RectType, 12);

typedef struct VertLineType {
  int16_t x, y, h;
  uint8_t Col;
} VertLineType;
QTDR_LAYOUT(VertLineType, 8);

typedef struct HoriLineType {
  int16_t x, y, w;
  uint8_t Col;
} HoriLineType;
QTDR_LAYOUT(HoriLineType, 8);

/* A framed group box with its title in the top edge. */
typedef struct GroupType {
  int16_t x, y, w, h;
  uint8_t Col;
  TextType* Text;
} GroupType;
QTDR_LAYOUT(GroupType, 24);
QTDR_FIELD_AT(GroupType, Text, 16);

typedef struct GFXLayerType {
  struct GFXLayerType* Next;
  uint8_t GFXType;
  void* GFXLayer; /* the record of kind GFXType */
} GFXLayerType;
QTDR_LAYOUT(GFXLayerType, 24);

/* A picture of a gadget: the gadget-sized block at (8 * XPos, Ypos) of
 * bitmap GFX, whose rows are Wide bytes per plane. */
typedef struct RenderType {
  uint8_t GFX;
  uint8_t XPos;
  uint8_t Ypos;
  uint8_t Wide;
} RenderType;
QTDR_LAYOUT(RenderType, 4);

/* Gadget kinds (GadgetType.GadgetIDType); not to be confused with the
 * GAD_ flags below. */
enum {
  GADGET_BOOL = 0,
  GADGET_STRING = 1,
  GADGET_PROP = 2,
  GADGET_SELECT = 3,
  GADGET_MULTI = 4,
  GADGET_VOLUME = 5,
  GADGET_SCREW = 6,
  GADGET_INSTR = 7,
  GADGET_DRUM = 8,
  GADGET_CHECKAREA = 9
};

/* Gadget flags. */
enum {
  GAD_SELECT = 1,
  GAD_TOGGLE = 2,
  GAD_DESKTOP = 4,
  GAD_DOUBLE = 8,
  GAD_THREESTATE = 16,
  GAD_TEXT = 32,
  GAD_INACTIVE = 64,
  GAD_INVISIBLE = 128,
  GAD_RADIO = 256,
  GAD_REPEAT = 512
};

typedef void (*GadgetProcType)(void);

typedef struct GadgetType {
  struct GadgetType* NextGadget;
  int16_t X;
  int16_t Y;
  int16_t Wide;
  int16_t Heigh;
  uint8_t GadgetIDType;
  uint16_t Flags;
  RenderType GadgetRender;
  RenderType SelectRender;
  TextType* Text;
  uint32_t MutualExclude;
  void* GadgetInfo; /* the kind's info record, or NULL */
  uint16_t GadgetHelp; /* 9999 = no help line */
  GadgetProcType UserData;
} GadgetType;
QTDR_LAYOUT(GadgetType, 72);
QTDR_FIELD_AT(GadgetType, Flags, 18);
QTDR_FIELD_AT(GadgetType, Text, 32);
QTDR_FIELD_AT(GadgetType, GadgetInfo, 48);
QTDR_FIELD_AT(GadgetType, UserData, 64);

/* Info record of a GADGET_BOOL gadget with GAD_THREESTATE: Status 1 shows this pair
 * of pictures, any other value the gadget's own. */
typedef struct ThreeStateInfoType {
  RenderType GadgetRender;
  RenderType SelectRender;
  uint8_t Status;
} ThreeStateInfoType;
QTDR_LAYOUT(ThreeStateInfoType, 9);

/* One line of a message paragraph: a language text number. */
typedef struct PageType {
  struct PageType* Next;
  uint16_t Text;
} PageType;
QTDR_LAYOUT(PageType, 16);

QTDR_END_DECLS

#endif
