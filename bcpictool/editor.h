// The state of one picture editor window and its operations: loading and
// saving, the edit history, tools and zoom, view geometry, the crop tool
// and the effect variants.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "bcbcc/bitmap.h"
#include "bcbcc/lists.h"
#include "bcbcc/picture.h"
#include "bcpictool/pictool.h"
#include "gxwin/dlgdraw.h"
#include "gxwin/picture.h"
#include "gxwin/webbrowser.h"

namespace pictool {

// Messages of the editor window.
enum : uint32_t {
  kMsgLoad = 1024,
  kMsgFillResult = 1025,
  kMsgSave = 1026,
  kMsgDisplayDib = 1027,
  kMsgQueryClose = 1028,
  kMsgSetOptions = 1029,
  kMsgGetOptions = 1030,
  kMsgPictureSize = 1031,
  kMsgPaintPicture = 1032,
  kMsgUndo = 1033,
  kMsgRedo = 1034,
  kMsgNavigationTips = 1036,
  kMsgCropAspect = 1037,
  kMsgCommand = 1038,
  kMsgGetCommand = 1039,
  kMsgLoadFinished = 1040,
  kMsgCropMargins = 1041,
  kMsgBackground = 1042,
  kMsgFlipHorizontal = 1045,
  kMsgFlipVertical = 1046,
  kMsgCropChanged = 1047,
  kMsgButtonClass = 1043,
  kMsgToolStrip = 1044,
  kMsgAutoFix = 1049,
  kMsgDrawBehind = 1048,
  // Ours: 1 while a load runs (the dialog waits for it headless).
  kMsgIsLoading = 1100,
  // A themed child asks for what lies behind it.
  kMsgChildBackground = 1141,
  // To the parent: the background drawn, or asked for behind a child.
  kMsgParentBackground = 1143,
  // To the parent: the part of the client area the editor may use.
  kMsgPaintArea = 1421,
};

// Message 1421's record: the parent may change rect, which starts as the
// editor's client rectangle.
struct PaintAreaQuery {
  HDC dc;
  uint32_t type;  // 4098
  uint32_t id;    // the editor's control id
  uint32_t one;   // 1
  RECT rect;
};

// Message 1141's record: the child's context and the child; x, y move the
// rectangle handed to the parent within the child's coordinates.
struct ChildBackgroundRequest {
  HDC dc;
  HWND child;
  int32_t x, y;
};

// Message 1143 for a child's background: the child, kind 14 and the
// editor's window rectangle in the child's coordinates.
struct ParentBackgroundRequest {
  HWND child;
  int32_t kind;
  RECT* rect;
};

// The history list's control id; the caption button's and its text box's
// (the box's id lets a host's script reach it); the panel's two sliders.
constexpr int32_t kHistoryList = 119;
constexpr int32_t kCaptionButton = 147, kCaptionEdit = 149;
constexpr int32_t kShadowSlider = 136, kHighlightSlider = 137;
// The Cancel window's button; the zoom pop-up's slider (and the pop-up's
// own id).
constexpr int32_t kCancelButton = 105, kZoomSlider = 143;

// The zoom pop-up's slider position of a multiplier and back (1000 at 1
// time, 0 at 10 times).
BCPAPI double ZoomOfSlider(int32_t position);
BCPAPI int32_t SliderOfZoom(double multiplier);
// The pop-up's window class, registered with the editor's.
BOOL RegisterZoomPopup(HINSTANCE instance);

// The tool buttons' looks: the theme state of a button's draw-item record
// (4 disabled, 3 selected or pressed, 2 under the mouse, else 1), and the
// theme control of each strip button (null for another id).
constexpr uint32_t kItemHot = 0x40;
constexpr uint32_t kButtonSetCheck = 1243, kButtonTheme = 1458, kDrawItem = 1289;
BCPAPI int32_t ToolItemState(uint32_t itemState, bool selected);
BCPAPI const char16_t* ToolButtonTheme(int32_t id);

// Tools and modes.
enum : int32_t { kToolHand = 8, kToolCrop = 9, kToolRedEye = 10, kToolTouchUp = 11, kToolEffects = 12 };
enum : int32_t { kModeNormal = 1, kModePanel = 2, kModeCrop = 3, kModeRedEye = 4 };

// Notifications to the parent.
enum : int32_t {
  kNotifyModified = 1,
  kNotifyNext = 4,
  kNotifyPrevious = 5,
  kNotifySavedCopy = 6,
  kNotifyRightButton = 10,
  kNotifyCommitted = 11,
  kNotifyDragOut = 12,
  kNotifyContent = 13,
  kNotifyCaption = 15,
};

// The effect kinds edited with the panel's sliders instead of variants.
BCPAPI bool SliderKind(int32_t kind);
// Where the progress bar stands (0 to 1000) at percent of stage count of
// total stages.
BCPAPI int32_t ProgressPosition(int32_t count, int32_t total, int32_t percent);
// The text of a strip button's tip: the previous (item 1) or next (2)
// picture's, numbered "index of count" when both are non-zero.
BCPAPI std::u16string NavigationTip(int32_t item, int32_t index, int32_t count);

// The options of messages 1029 and 1030.
struct EditorOptions {
  uint32_t colour;
  int32_t confirm;
  int32_t redEyeSize;
};

// One entry of the effect selection table: the command recorded and the
// level bounds.
struct EffectLevels {
  int32_t command;  // 0: unchanged
  int32_t minimum, maximum;
};
BCPAPI EffectLevels LevelsOfEffect(int32_t kind);

// The crop presets: constraint and aspect of a command id (aspect 0 : 0
// keeps the aspect; -1 : -1 the screen's).
struct CropPreset {
  int32_t command, constraint, aspectWidth, aspectHeight;
};
BCPAPI const CropPreset* FindCropPreset(int32_t command);

// Display names of effect kinds (the history's short form for kind 16).
BCPAPI const char16_t* EffectName(int32_t kind);
BCPAPI const char16_t* HistoryName(int32_t kind);

// The next multiplier of a zoom step in or out (rounded down to a tenth).
BCPAPI double ZoomInStep(double multiplier);
BCPAPI double ZoomOutStep(double multiplier);

// Where variant i's thumbnail lies (client coordinates) in an editor whose
// content area (the client rectangle unless the parent narrows it) is
// `content` and whose side panel starts at panelLeft, for a picture of
// width x height shown in a view viewHeight high; i -1: the whole grid.
BCPAPI RECT VariantCell(const RECT& content, int32_t panelLeft, int32_t viewHeight, int32_t width, int32_t height,
                        int32_t i);

// A histogram's level at a share of its total, from the top or the bottom.
BCPAPI int32_t HistogramLevel(const int32_t* histogram, bool fromTop, double share);

// The editor's state is also the command set of its hosted panel page:
// counted by references (the editor window holds the first one, the panel
// browser another), and freed when the last one goes.
class BCPAPI bcPictureEditor final : public GXWebBrowser_Invoke {
 public:
  explicit bcPictureEditor(HWND window);
  ~bcPictureEditor();

  // The page command set.
  int32_t QueryInterface(const GUID& id, void** out) override;
  uint32_t AddRef() override;
  uint32_t Release() override;
  const char16_t* const* GetInvokeStrings() override;
  BOOL InvokeProc(HWND window, int32_t index, GXJsonString* argument1, GXJsonString* argument2,
                  GXJsonString* answer) override;

  // The hosted panel page.
  void CreatePanelBrowser();
  int32_t HighlightTool();
  void RefreshPanelPage();
  void ShowPanelPage(bool show);
  void PlacePanelPage();
  void TranslatePanelPage(HWND page);
  void OnPanelPageNotify(int32_t code);
  bcPictureEditor(const bcPictureEditor&) = delete;
  bcPictureEditor& operator=(const bcPictureEditor&) = delete;

  LRESULT WindowProc(uint32_t message, WPARAM wParam, LPARAM lParam);
  void Destroy();  // the window goes: the loader is stopped and joined

  // Records.
  bcPicture* PictureFromRecord(const GXPICEDITPIC* record);
  int32_t FillResult(GXPICEDITPIC* record, GXPOOL* pool);

  // Loading and saving.
  int32_t LoadFromRecord(const GXPICEDITPIC* record);
  int32_t StartLoad(bcPicture* picture);
  int32_t LoadBitmap(bcPicture* picture, bool post);
  // The loader thread's start record: the editor and the picture it loads.
  struct LoadStart {
    bcPictureEditor* editor;
    bcPicture* picture;
  };
  // The loader thread: the picture loaded and its end posted (1040), with
  // a reference to the editor held meanwhile.
  static void LoadThreadProc(LoadStart start);
  int32_t OnLoadFinished(bcPicture* picture);
  int32_t ShowLoadedPicture(bcPicture* picture);
  void ClearPicture();
  bool ResolvePendingChange(bool commit);
  int32_t AskSaveChanges();
  int32_t QueryClose();
  int32_t SavePicture(const GXPICEDITPIC* record);
  bool HasBitmap() const;
  // While a picture loads, the display bitmap holds a reduced copy of the
  // file read by the window library, fitted into the picture area as the
  // loaded picture will be (quickPlace_); 1 when it holds one for `path`.
  // None for a picture whose stored crop or turn the load applies: the
  // file as it stands is not what will be shown.
  int32_t DrawQuickPreview(GXCSTR path);
  // Where a picture of w x h pixels stands, relative to the picture area,
  // once the view is fitted to it; the view itself is left as it is.
  RECT FittedPlace(int32_t w, int32_t h);
  static int32_t QuickPreviewReady(int32_t code, const GXPICSTR* picture, void* user);

  // History and one-step edits.
  int32_t StepBack();
  int32_t StepForward();
  int32_t GoToHistory(int32_t target);
  void RefillHistory();
  void RebuildDisplay();
  // The display bitmap: the working bitmap resampled to the destination
  // rectangle, what the normal mode paints at multiplier 1.
  void MakeDisplay();
  int32_t Flip(bool horizontal);
  int32_t Rotate(int32_t angle);
  int32_t RemoveRedEye();
  // Message 1049 and the Auto Fix button.
  int32_t AutoFix();
  void RefreshAutoFix();
  void SetCropPreset(int32_t command);
  void ResetCrop();
  void SetCropPixels(const RECT& rect);
  void ClearCropRects();
  void SetModified(bool notify);

  // Tools, modes and zoom.
  int32_t RunCommand(WPARAM flag, int32_t command);
  int32_t SelectTool(int32_t tool);
  // The tool's button looks selected, the other tools' not.
  void SelectToolItem(int32_t tool);
  // A tool button of the list drawn in its theme control (and its overlay)
  // by its state; 1 when drawn, 0 for a button not in the list.
  int32_t DrawToolItem(const DRAWITEMSTRUCT* item);
  // Message 1289: the caption button (id 147) shows the caption; any other
  // id is a tool button that draws itself.
  int32_t OnDrawItem(int32_t id, const DRAWITEMSTRUCT* item);
  // The tool button items: one per strip button and level arrow, found by
  // the button's control id (null when it has none).
  struct ToolButtonItem {
    HINSTANCE instance;
    HWND button;
    int32_t theme;    // theme control number
    int32_t overlay;  // a second control drawn over it; 0 none
    uint8_t selected;
    int32_t colour;  // -1 none
  };
  ToolButtonItem* FindToolItem(int32_t id);
  void AddToolItem(HWND button, int32_t theme, int32_t colour);
  // A visible tool-strip button (class BCBUTTON, empty text).
  HWND CreateToolButton(uint32_t style, POINT position, SIZE size, HWND parent, int32_t id);
  void SelectEffect(int32_t kind);
  void EnterNormalMode(bool fit);
  void LeaveMode();
  // Leaving the effect panel: its preview source freed, its state reset,
  // its buttons, sliders, labels and page hidden.
  void HideEffectPanel();
  void SetMode(int32_t mode);
  // The side panels' controls: the crop tool's presets, orientation and
  // buttons, the red-eye sizes; placed in the panel and shown only in
  // their mode (the crop's in its normal layout).
  void LayoutCropPanel(bool show);
  void LayoutRedEyePanel(bool show);
  void LayoutToolPanels();
  void FitView();
  // The wheel zooms around the last mouse point (not while loading, in
  // the effect panel or the crop tool); the pop-up's slider follows.
  void OnMouseWheel(int32_t delta);
  // The zoom pop-up is gone (its WM_COMMAND 143): forgotten; 1.
  int32_t OnZoomPopupClosed();
  void ZoomInAt(int32_t x, int32_t y);
  void ZoomOutAt(int32_t x, int32_t y);

  // View geometry.
  void LayoutViewArea();
  bool PictureFits() const;
  void ComputeView();
  // Message 1031: the picture's size (the crop's in the crop tool) into
  // two values; 1, or 0 without a place to put it.
  int32_t GetPictureSize(int32_t* size) const;
  POINT ScreenToPicture(int32_t x, int32_t y) const;
  POINT PictureToScreen(int32_t x, int32_t y) const;
  RECT ScreenToPictureRect(const RECT& r) const;
  RECT PictureToScreenRect(const RECT& r) const;
  bool InsideShownPicture(int32_t x, int32_t y) const;
  // Message 1032: the picture (its crop in the crop tool) painted into
  // destination; 1 when painted.
  int32_t PaintPicture(HDC dc, const RECT* destination);
  // Message 1027: a copy of the picture (cropped to an unsaved crop) fitted
  // to the maximum size in one direction, as a packed 24-bit DIB in a malloc
  // block that becomes the caller's; null on any failure.
  void* GetDisplayDib(int32_t maxWidth, int32_t maxHeight);

  // Crop tool.
  int32_t CropHitTest(int32_t x, int32_t y) const;
  RECT ConstrainCrop(int32_t code, const RECT& candidate);
  RECT CropMargins(bool whole) const;
  // A rectangle of the picture as shown, mirrored back through the flips
  // in force (the picture's effects up to its index): the same pixels in
  // the picture before those flips, which is what its crop cuts.
  RECT UnflippedRect(const RECT& shown) const;
  // Message 1041: the crop's margins as a commit would store them (all 0
  // without a picture); 1, or 0 without a rectangle to fill.
  int32_t GetCropMargins(RECT* margins) const;
  // Message 1037: the crop's aspect (width, height); a side that is not
  // positive leaves the aspect as it was. 1.
  int32_t SetCropAspect(const int32_t* values);
  // Message 1047 (with false): the crop put back to the whole picture and
  // marked changed or not; its Save button follows.
  void SetCropChanged(bool changed);
  void CommitCrop();
  void EnterCropMode(bool reload);
  void ClearCrop();
  void SetOrientation(int32_t id);
  void RefreshCropButtons();

  // Effect variants.
  void MakeVariants(int32_t level);
  void ComputeHistograms();
  void MakeExposureVariants(bool balanced);
  int32_t ApplyVariant(pBITMAPHANDLE bitmap, int32_t i, bool scaled, bool record);
  bool ApplySelectedVariant(bool notify);
  void RefreshEffectPanel();
  void RenderPreview();
  void SelectVariant(int32_t i);
  void CancelPreview();
  void StepLevel(int32_t delta);
  // The panel made ready for a picture: an exposure on top of its effects
  // is read into the sliders and the balance check and locked until "Edit
  // Exposure" (button 138) unlocks it.
  void InitEffectPanel(bcPicture* picture);
  void SetExposureEditable(bool editable);
  // Button 138: the automatic levels when the panel is unlocked, else
  // "Edit Exposure".
  void AutoFixExposure();
  // The picture without its top effect in the backup bitmap (the panel's
  // source while that exposure is edited); 1 when built.
  int32_t BuildBeforeBitmap();
  // "Save"/"Apply" (copy false) and "Save Copy": an edited exposure
  // replaces the one on top; true unless cancelled.
  bool CommitPreview(bool copy);
  // The grid of the eight variants: their cells (hot rectangles 2 to 9,
  // the grid 21) and one bitmap of them in the panel's colour, each
  // thumbnail in a one-pixel black frame, made from the picture as it was
  // before this kind was last applied. SUCCESS, or the failing kit call's
  // code (no grid then).
  int32_t BuildVariantGrid();
  // Around every application of the selected variant: while an exposure on
  // top is edited, the picture below it (the backup) is what the variant is
  // applied to and the new exposure takes the old one's place; an
  // application that is cancelled or fails puts the picture back as it was,
  // the exposure on top and the panel still open.
  void SetAsideEditedExposure();
  void EndEditedExposure(bool applied);

  // Painting.
  void OnPaint();
  // The background around the picture area, the side panel and the bottom
  // bar (unless the parent draws it).
  void PaintBackground(HDC dc, const RECT& client, int32_t barTop);
  // The side panel's title band with its title, 10 pixels in.
  void DrawPanelTitle(HDC dc, const RECT& band);
  // The bottom bar over the area's width; unless skip, the frame of the
  // hosted panel page when the page is shown: the page grown by the
  // content margins of its theme control.
  void DrawToolsBackground(HDC dc, const RECT& area, const RECT& client, bool skip);
  // Style 0x02: the editor has no bottom strip.
  bool NoStrip() const;
  void DrawPicture(HDC dc, const RECT& clip);
  void DrawCropView(HDC dc, const RECT& clip);
  // The side panel's background over rect of the window's context (the
  // editor's, or another window's whose coordinates the panel is moved
  // into): drawn over the whole panel and clipped to rect.
  void DrawPanelBackground(HWND window, HDC dc, const RECT& rect);
  // The four bands of the picture area around the picture (or its quick
  // preview) in the background brush; nothing while none is shown.
  void FillAroundPicture(HDC dc);
  // Set while a paint has drawn the background around the picture (its
  // own or the parent's), so the picture is drawn without it.
  bool aroundDrawn_ = false;
  void DrawEffectPanel(HDC dc, const RECT& clip);
  RECT PanelRect() const;
  // The side panel's title: the effect's name, "Red Eye" or "Crop".
  std::u16string PanelTitle() const;
  int32_t PanelLeft() const;
  HBRUSH BackgroundBrush() const;
  void FreeVariantGrid();

  // The furniture beyond the strip buttons: the tooltip window (with a tip
  // for each strip button added by AddTip), the caption button and its
  // text box, the labels, the progress bar and the two sliders.
  void CreateFurniture();
  void AddTip(HWND control, uint32_t text);
  void CreateLabels();
  void CreateSliders();
  // Message 1036.
  int32_t SetNavigationTips(int32_t index, int32_t count);
  // Caption editing: command 147 opens the box; Tab, Enter and Escape in
  // it and its loss of the focus close it.
  void BeginCaptionEdit();
  void EndCaptionEdit();
  void OnCaptionKey(uint32_t key);
  void SetCaption(const char16_t* text);
  void LayoutCaption();
  // The sliders of the slider kinds: their ranges, positions and labels,
  // their moves turned into the effect's values, and their places.
  void SetupEffectSliders();
  void OnSliderMoved(HWND slider, int32_t code);
  void ExposureFromSliders();
  void ShowPreviewControls();
  void HidePreviewControls();
  void LayoutEffectPanel(bool show);
  // An effect applied with the progress bar and the Cancel window.
  void BeginApplying();
  void EndApplying();
  static int32_t ProgressCallback(int32_t percent, void* user);
  // The messages waiting for the frame's queue dispatched (the Cancel
  // window works while an effect runs).
  void PumpMessages();
  // WM_SETCURSOR: the cursor for the mouse's place set; false when the
  // editor chooses none and leaves it to the default.
  bool OnSetCursor();
  // A mouse move without the button: the red-eye target follows it.
  void OnMouseHover(int32_t x, int32_t y);
  // The zoom pop-up over the zoom button (command 4), its slider kept in
  // step with the multiplier, and its moves turned into a zoom.
  void OpenZoomPopup();
  void UpdateZoomPopup();
  void ZoomFromSlider(HWND slider, int32_t code);
  // Message 1048: the editor's background behind a rectangle of a child.
  int32_t DrawBehind(HDC dc, const RECT* rects);
  // The part of the client area the editor may use, as the parent answers
  // message 1421 (the client rectangle when it leaves the record alone).
  // A context is taken for the question when none is given.
  RECT QueryPaintArea(HDC dc) const;
  // Message 1141: by the child's "BACKGROUND" property, the bottom bar (1),
  // the side panel's title band (3), the editor's background brush (2) or
  // the picture area (any other) painted behind the child in its context.
  int32_t OnChildBackground(const ChildBackgroundRequest* request);

  // Every pixel of the working picture is a gray (red eye cannot be taken
  // out of it).
  bool GrayPicture() const;

  // Mouse.
  void OnLButtonDown(int32_t x, int32_t y, WPARAM keys);
  void OnMouseDrag(int32_t x, int32_t y, WPARAM keys);
  void OnRelease(int32_t x, int32_t y);

  void NotifyParent(int32_t code);
  int32_t OnCommand(int32_t id);
  // Message 1043: a class of buttons enabled or disabled; 1044: the tool
  // strip shown or hidden.
  int32_t SetToolsEnabled(int32_t type, bool state);
  int32_t ShowToolStrip(bool show);
  // The red-eye size buttons: only the one of the current size on.
  void LightRedEyeSize();

  // State read by tests and by the painting.
  HWND window_;
  bcBitmap* working_ = nullptr;
  bcBitmap* backup_ = nullptr;
  // The working bitmap with the edited exposure, kept while its
  // replacement is applied.
  bcBitmap* setAside_ = nullptr;
  bcPicture* picture_ = nullptr;
  bcPicture* queued_ = nullptr;
  bool queuedNone_ = false;
  std::atomic<int32_t> cancelLoad_{0};
  bool loading_ = false;
  std::thread loader_;
  bcPicture* inFlight_ = nullptr;  // the picture the loader works on
  GXCHAR previewPath_[GX_MAX_PATH] = {};
  GXCHAR quickFor_[GX_MAX_PATH] = {};  // the file the display bitmap's quick preview shows
  RECT quickPlace_{};                  // where it is painted, relative to the picture area
  SIZE quickSize_{};                   // the file's own size
  bool quickAllowed_ = false;          // the file as it stands is the picture being loaded
  bool quickNow_ = false;              // this paint shows the quick preview
  bool modified_ = false;
  int32_t confirm_ = 1;
  bool previewPending_ = false;
  bool toolsEnabled_ = true, zoomEnabled_ = true, stripShown_ = true, quickPreviewDrawn_ = false;
  bool panelEditable_ = true, previewAccepted_ = false;
  bool captionShown_ = true, captionSet_ = false, captionEditing_ = false;
  std::u16string caption_;
  bool hasCaption_ = false;
  int32_t lastSaveError_ = 0;
  BITMAPHANDLE previewSource_{};
  BITMAPHANDLE display_{};
  BITMAPHANDLE before_{};
  BITMAPHANDLE previewResult_{};
  BITMAPHANDLE dimmed_{};
  BITMAPHANDLE grid_{};
  bool historyModified_ = false;
  bool autoFixEnabled_ = false;
  std::vector<std::u16string> history_;  // the history list's lines
  int32_t historySelection_ = -1;
  bool historyEnabled_ = false;
  bool busy_ = false;
  int32_t tool_ = kToolHand;
  int32_t command_ = 1;
  int32_t mode_ = kModeNormal;
  int32_t leftStrip_ = 0;
  int32_t marginLeft_ = 10, marginTop_ = 10, marginRight_ = 10, bottomBar_ = 40, spacing_ = 16;
  POINT mouseDown_{}, lastRedEye_{-1000, -1000}, pan_{}, mouse_{}, panAtPress_{};
  bool mouseDownInPicture_ = false;
  bool dragOutSent_ = false;
  RECT pictureArea_{}, source_{}, destination_{}, cropScreen_{}, savedCropScreen_{}, lastCrop_{}, cropPixels_{},
      savedCropPixels_{};
  RECT redEyeHover_{};
  int32_t viewWidth_ = 0, viewHeight_ = 0;
  int32_t width_ = 0, height_ = 0;
  double scale_ = 1.0, fitScale_ = 1.0, multiplier_ = 1.0;
  int32_t redEyeSize_ = 3;
  int32_t compactCrop_ = 0;
  // Crop tool.
  int32_t hitCode_ = 1;
  int32_t constraint_ = 1;
  int32_t aspectWidth_ = 1, aspectHeight_ = 1;
  bool cropChanged_ = false;
  int32_t orientation_ = 111;
  bool clearPending_ = false;
  bool newRectangle_ = false;
  bool cropSaveEnabled_ = false, clearCropEnabled_ = false, orientationEnabled_ = false;
  std::u16string cropSizeText_;
  // Effect panel.
  int32_t effect_ = 0;
  int32_t lastApplied_ = -1;
  int32_t variant_ = -1;
  int32_t level_ = 0, levelMin_ = 0, levelMax_ = 10;
  bool lessEnabled_ = false;
  bool applying_ = false;
  bool cancelRequested_ = false;
  bool showingBefore_ = false;
  bool touchUpAccepted_ = false;
  bool gridBuilt_ = false;
  GXEXPOSURE exposure_[8]{};
  GXSHARPNESS sharpness_[8]{};
  GXCOLORBALANCE balance_[8]{};
  GXTINTEFFECT tint_[8]{};
  GXEMBOSS emboss_[8]{};
  int32_t mosaic_[8]{}, solarize_[8]{}, posterize_[8]{}, oilify_[8]{};
  int32_t brightness_ = 0, contrast_ = 0;
  int32_t histograms_[4][256]{};
  RECT hot_[22]{};
  int32_t hotCount_ = 0;
  int32_t progressCount_ = 0, progressTotal_ = 0;
  int32_t notified_[32]{};  // notifications sent, by code (tests read them)
  std::atomic<int32_t> references_{1};
  HWND browser_{};
  int32_t panelPageHeight_ = 16;
  // Furniture.
  HWND tips_{}, captionButton_{}, captionEdit_{}, progress_{}, cancelWindow_{}, hint_{};
  HWND sliders_[2]{}, sliderTitles_[2]{}, sliderTops_[2]{}, sliderBottoms_[2]{};
  HWND cropLabel_{}, redEyeLabel_{}, constraintLabel_{}, orientationLabel_{}, dimensionsLabel_{}, sizeLabel_{};
  HFONT captionFont_{};
  HWND zoom_{};
  bool captionTab_ = false;
  RECT captionRect_{};
  // The exposure sliders' last state seen (balance, shadow, highlight) and
  // the values put back when a preview is dropped.
  int32_t seenBalance_ = 1, seenShadow_ = -1, seenHighlight_ = -1;
  int32_t restoreShadow_ = 0, restoreHighlight_ = 255, restoreBalance_ = 0;
  // The tool button items (blocks of the window library's memory, freed
  // by its list-item free function).
  bcLinkedList* toolItems_ = nullptr;
  // The caption box's brush in the theme's window colour (system colour
  // 5; made again when the theme changes), and the side panel's
  // background colour from the theme.
  HBRUSH editBrush_{};
  COLORREF panelColour_ = 0xC0C0C0;
  HBRUSH panelBrush_{};
  // The folder of the hosted panel pages: the program folder's "html".
  char16_t panelFolder_[GX_MAX_PATH] = {};
  // WM_CTLCOLORSTATIC: white text; the black stock brush behind it.
  HBRUSH StaticColours(HDC dc) const;
  // WM_CTLCOLOREDIT: the caption box in the theme's window colours.
  HBRUSH EditColours(HDC dc) const;
  // WM_THEMECHANGED: the caption box's brush made from the new theme.
  void RemakeEditBrush();
  STATUSCALLBACK previousStatus_ = nullptr;
  void* previousStatusUser_ = nullptr;

 private:
  static int32_t LoadProgress(pFILEINFO, pBITMAPHANDLE, uint8_t*, uint32_t, int32_t, int32_t, void* user);
  void InvalidatePicture();
  bool Loaded() const { return picture_ && HasBitmap(); }
  bool FullCrop() const;
};

// The editor of an editor window (null when it has none).
BCPAPI bcPictureEditor* EditorOf(HWND window);

// Library-wide values.
BCPAPI HINSTANCE Instance();
BCPAPI void SetInstance(HINSTANCE instance);
// The theme control numbers registered at the library's start, in the
// order of their names (0 "pmpic_hand_tool" to 23 "PictureEditor-Touchup").
intptr_t ThemeControl(int32_t i);
// The name of a theme control number of that list (null for another).
BCPAPI const char16_t* ThemeName(intptr_t number);
BCPAPI const char16_t* String(uint32_t id);
// The panel pages' element ids whose texts the editor fills, in the order
// of their strings (300 onwards).
BCPAPI const char* const* PanelElementIds();
// The pages of the two panel tools (touch-up, effects), made known to the
// browser control as the pages of their theme controls.
void RegisterPanelPages();
// The library's dialog templates (192, 155) made known once.
void RegisterDialogTemplates();

}  // namespace pictool
