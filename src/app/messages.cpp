/*
 * Builds the message requesters' texts, buttons and titles as static records that refer to one
 * another by address. A paragraph is a chain of PageType records, each holding a text number and a
 * pointer to its continuation; ParagraphText follows the chain, looks up each text and joins them
 * with blanks. Labels and continuation records come first because the buttons and pages below take
 * their addresses. The records are shared and writable, so a change made for one message stays for
 * the next use.
 */
#include "app/messages.h"

#include "app/requester_parts.h"

namespace app {
namespace {

// Text 153 has two label records, so Gad_OK and Gad_MemOK share no label.
ButtonLabel ok_label(153), mem_ok_label(153), cancel_label(154), yes_label(145), no_label(146);

TextType exit_label{nullptr, 0, 0, 0, ALIGN_CENTER, 1, 141};
TextType configure_label{nullptr, 0, 0, 0, ALIGN_CENTER, 1, 144};
TextType syntax_label{nullptr, 0, 0, 0, ALIGN_CENTER, 1, 144};

// The button keeps the label's address, so the label must live as long as the button. Position and
// action start out empty.
GadgetType TextButton(TextType& label) {
  return GadgetType{nullptr, 0, 0, 100, 21, GADGET_BOOL, GAD_TEXT, {}, {}, &label, 0, nullptr, kNoHelp, nullptr};
}

// The further texts of the bodies that have more than one.
PageType lan_3{nullptr, 239}, lan_2{&lan_3, 238};
// A chain is built from its tail: NotFoundPage2 reads 241, then 242, then 243.
PageType not_found_3{nullptr, 243}, not_found_2{&not_found_3, 242};
PageType syntax_2{nullptr, 246};
PageType read_2{nullptr, 249};
PageType format_2{nullptr, 338};
PageType disk_free_2{nullptr, 367};
PageType add_max_2{nullptr, 258};
PageType from_2{nullptr, 275};
PageType no_free_2{nullptr, 280};
PageType imp_sub_2{nullptr, 361};
PageType imp_free_2{nullptr, 367};
PageType imp_in_3{nullptr, 364}, imp_in_2{&imp_in_3, 363};

}  // namespace

PageType LanPage1{nullptr, 236}, LanPage2{&lan_2, 237};
PageType NotFoundPage1{nullptr, 240}, NotFoundPage2{&not_found_2, 241};
PageType SyntaxPage1{nullptr, 244}, SyntaxPage2{&syntax_2, 245};
PageType ReadPage1{nullptr, 247}, ReadPage2{&read_2, 248};
PageType NoDriverPage1{nullptr, 384}, NoDriverPage2{nullptr, 385};
PageType FormatError_Page1{nullptr, 336}, FormatError_Page2{&format_2, 337};
PageType NoSongPage1{nullptr, 265}, NoSongPage2{nullptr, 266};
// The heading repeats text 265 of NoSongPage1 in its own record; only the body differs, 377
// instead of 266.
PageType E_NoSongPage1{nullptr, 265}, E_NoSongPage2{nullptr, 377};
PageType FileExPage1{nullptr, 378}, FileExPage2{nullptr, 379};
PageType DiskFreePage1{nullptr, 278}, DiskFreePage2{&disk_free_2, 365};
PageType DelOrgFilePage1{nullptr, 250}, DelOrgFilePage2{nullptr, 251};
PageType DelSurePage1{nullptr, 252}, DelSurePage2{nullptr, 253};
PageType DelNotPage1{nullptr, 254}, DelNotPage2{nullptr, 255};
PageType AddMaxPage1{nullptr, 256}, AddMaxPage2{&add_max_2, 257};
PageType AddEqualPage1{nullptr, 259}, AddEqualPage2{nullptr, 260};
PageType OrgEqualPage1{nullptr, 261}, OrgEqualPage2{nullptr, 262};
PageType AddIvalidPage1{nullptr, 263}, AddIvalidPage2{nullptr, 264};
PageType MemErrorPage1{nullptr, 267}, MemErrorPage2{nullptr, 268};
PageType ExitPage1{nullptr, 269}, ExitPage2{nullptr, 270};
PageType SubPage1{nullptr, 271}, SubPage2{nullptr, 272};
PageType FromPage1{nullptr, 273}, FromPage2{&from_2, 274};
PageType InstReadPage1{nullptr, 276}, InstReadPage2{nullptr, 277};
PageType NoFreePage1{nullptr, 278}, NoFreePage2{&no_free_2, 279};
PageType ImpSubPage1{nullptr, 359}, ImpsubPage2{&imp_sub_2, 360};
PageType ImpFreePage1{nullptr, 278}, ImpFreePage2{&imp_free_2, 366};
// With no heading, LayOutMessage starts the text at 20 instead of below a heading line.
PageType ImpInPage{&imp_in_2, 362};

// The zero positions are placeholders. By LayOutMessage, a lone button 74 wide goes to x = (266 -
// 74) / 2 = 96, and the first of a pair to 115 - 74 = 41.
GadgetType Gad_OK = RequesterButton(0, 0, ok_label);
GadgetType Gad_MemOK = RequesterButton(0, 0, mem_ok_label);
GadgetType Gad_Cancel = RequesterButton(0, 0, cancel_label);
GadgetType Gad_Yes = RequesterButton(0, 0, yes_label);
GadgetType Gad_No = RequesterButton(0, 0, no_label);
GadgetType NotFoundGadExit = TextButton(exit_label);
GadgetType NotFoundGadCfg = TextButton(configure_label);
GadgetType SyntaxErrorGad = TextButton(syntax_label);

TextType WT_Information = WindowTitle(123);
TextType WT_ConfigError = WindowTitle(127);
TextType WT_DiskError = WindowTitle(128);
TextType WT_MemError = WindowTitle(129);
TextType WT_FatalError = WindowTitle(130);
TextType WT_Quit = WindowTitle(137);

}  // namespace app
