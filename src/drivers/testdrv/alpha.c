/* A test driver that uses every part of the contract. It reports what the
 * host calls on a probe port as text ("open;put 90;..."), queues output
 * bytes and sends one per timer tick to a data port, delivers MIDI input
 * from an interrupt handler, and fails its open when its port setting is 0.
 *
 *   probe port 2E0h  write: log text
 *   data port  2E4h  write: one output byte per timer tick
 *   input port 2E5h  read:  three bytes of a MIDI message, on its IRQ
 */
#include <stdio.h>
#include <string.h>

#include "drivers/abi/qtdr_driver.h"

enum { kProbePort = 0x2E0, kDataPort = 0x2E4, kInputPort = 0x2E5, kSettings = 3, kQueue = 64 };

static DriverImageType image;

static const uint8_t kKeys[kSettings][16] = {
    {12, '[', 'A', 'L', 'P', 'H', 'A', ' ', 'P', 'O', 'R', 'T', ']'},
    {11, '[', 'A', 'L', 'P', 'H', 'A', ' ', 'I', 'R', 'Q', ']'},
    {12, '[', 'A', 'L', 'P', 'H', 'A', ' ', 'M', 'O', 'D', 'E', ']'},
};
static uint16_t settings[kSettings] = {816, 5, MIDI_GM};
static int read_index = 0;
static int write_index = 0;

static uint8_t queue[kQueue];
static volatile unsigned head = 0, tail = 0;
static uint8_t timer_slot = 0;
static int is_open = 0;
static QtVectorType saved_vector;
static MIDI_InProcType receiver = NULL;

static PageType page2 = {NULL, 201};
static PageType page1 = {NULL, 200};
static ErrorType open_error = {199, &page1, &page2, NULL, NULL};
static ErrorType* last_error = NULL;

/* Settings requester resources: a title, a group with a label, two radios. */
static TextType title = {NULL, 0, 0, 15, ALIGN_CENTER, 3, 388};
static TextType group_title = {NULL, 0, 0, 0, ALIGN_CENTER, 1, 326};
static GroupType group = {10, 10, 100, 60, 0, &group_title};
static TextPType port_label = {NULL, 40, 20, 0, ALIGN_PLEFT, 1, "330"};
static GFXLayerType layer2 = {NULL, LAYER_PTXT, &port_label};
static GFXLayerType layer1 = {&layer2, LAYER_GROUP, &group};
static ThreeStateInfoType radio_b_info = {{15, 9, 21, 16}, {15, 0, 21, 16}, 1};
static ThreeStateInfoType radio_a_info = {{15, 9, 21, 16}, {15, 0, 21, 16}, 0};
static void RadioB(void);
static void RadioA(void);
static GadgetType radio_b = {NULL, 20, 40, 8, 8, GADGET_BOOL, GAD_THREESTATE, {15, 6, 21, 16}, {15, 3, 21, 16},
                             NULL, 0x1, &radio_b_info, 174, RadioB};
static GadgetType radio_a = {&radio_b, 20, 25, 8, 8, GADGET_BOOL, GAD_THREESTATE, {15, 6, 21, 16}, {15, 3, 21, 16},
                             NULL, 0x2, &radio_a_info, 173, RadioA};

static void Log(const char* text) {
  const QtPcServicesType* pc = image.Pc;
  for (; *text; ++text) pc->OutByte(pc->Context, kProbePort, (uint8_t)*text);
}

static void LogNumber(const char* prefix, unsigned value, const char* suffix) {
  char buffer[48];
  snprintf(buffer, sizeof buffer, "%s%u%s", prefix, value, suffix);
  Log(buffer);
}

/* The radio actions switch the pair through the host, as a real driver's
 * settings requester does. */
static void RadioA(void) {
  image.DriverCallback(CM_SEL_RADIO, &radio_a);
  image.DriverCallback(CM_UNSEL_RADIO, &radio_b);
}
static void RadioB(void) {
  image.DriverCallback(CM_SEL_RADIO, &radio_b);
  image.DriverCallback(CM_UNSEL_RADIO, &radio_a);
}

static void Tick(void) {
  const QtPcServicesType* pc = image.Pc;
  if (head != tail) {
    pc->OutByte(pc->Context, kDataPort, queue[tail % kQueue]);
    ++tail;
  }
}

static void InputInterrupt(void* context) {
  const QtPcServicesType* pc = image.Pc;
  uint8_t bytes[3];
  int i;
  (void)context;
  for (i = 0; i < 3; ++i) bytes[i] = pc->InByte(pc->Context, kInputPort);
  if (receiver) receiver(bytes[0], bytes[1], bytes[2]);
  pc->OutByte(pc->Context, 0x20, 0x20);
}

static CapsType* GetDevCaps(void) { return &image.Caps; }

static ErrorType* GetError(void) {
  ErrorType* e = last_error;
  Log("error;");
  last_error = NULL;
  return e;
}

static void ReadConfig(uint16_t first, const uint8_t* key, uint16_t value) {
  char text[260];
  read_index = first == CONFIG_FIRST ? 0 : read_index + 1;
  memcpy(text, key + 1, key[0]);
  text[key[0]] = 0;
  LogNumber(first == CONFIG_FIRST ? "readF " : "readN ", value, "");
  Log(" ");
  Log(text);
  Log(";");
  if (read_index < kSettings) settings[read_index] = value;
}

static uint8_t WriteConfig(uint16_t first, const uint8_t** key, uint16_t* value) {
  write_index = first == CONFIG_FIRST ? 0 : write_index + 1;
  if (write_index >= kSettings) write_index = kSettings - 1;
  *key = kKeys[write_index];
  *value = settings[write_index];
  LogNumber("write", (unsigned)write_index, ";");
  return write_index + 1 < kSettings;
}

static uint8_t Open(MIDI_InProcType in_proc, uint16_t host_data) {
  const QtPcServicesType* pc = image.Pc;
  const uint8_t irq = (uint8_t)settings[1];
  uint16_t speed;
  LogNumber("open ", host_data, ";");
  is_open = 1;
  head = tail = 0;
  if (settings[0] == 0) {
    last_error = &open_error;
    return 1;
  }
  receiver = in_proc;
  speed = image.DriverCallback(CM_MAXSPEED, NULL);
  timer_slot = image.Add_Timer(Tick, speed);
  pc->DisableInterrupts(pc->Context);
  {
    QtVectorType handler = {InputInterrupt, NULL};
    saved_vector = pc->SetVector(pc->Context, (uint8_t)(8 + irq), handler);
    pc->OutByte(pc->Context, 0x21, (uint8_t)(pc->InByte(pc->Context, 0x21) & ~(1u << irq)));
  }
  pc->EnableInterrupts(pc->Context);
  image.Caps.Mode = (uint8_t)settings[2];
  return 0;
}

static void Close(void) {
  const QtPcServicesType* pc = image.Pc;
  const uint8_t irq = (uint8_t)settings[1];
  if (!is_open) return;
  Log("close;");
  if (timer_slot != 0) {
    while (head != tail) pc->Wait(pc->Context); /* the timer drains the queue */
    image.Remove_Timer(timer_slot);
    timer_slot = 0;
    pc->DisableInterrupts(pc->Context);
    pc->OutByte(pc->Context, 0x21, (uint8_t)(pc->InByte(pc->Context, 0x21) | (1u << irq)));
    pc->SetVector(pc->Context, (uint8_t)(8 + irq), saved_vector);
    pc->EnableInterrupts(pc->Context);
  }
  receiver = NULL;
  is_open = 0;
}

static void Put(uint8_t data) {
  const QtPcServicesType* pc = image.Pc;
  pc->DisableInterrupts(pc->Context);
  if (head - tail < kQueue) queue[head++ % kQueue] = data;
  pc->EnableInterrupts(pc->Context);
}

static void InitResource(void) { Log("init;"); }

static DriverImageType image = {
    {'Q', 'T', 'D', 'R'}, GetDevCaps, GetError, ReadConfig, WriteConfig, Open, Close, Put, InitResource,
    NULL, NULL, NULL, NULL, NULL,
    {0x0103, 16, 32, 3, MIDI_GM, "(c) test", "Alpha Test Driver", "A driver for the host's tests", 197, 70, 245,
     222, &title, &layer1, &radio_a}};

QTDR_EXPORT DriverImageType* QTDR_GetImage(void) { return &image; }
