/*
 * Turns the sampled screens into an animated GIF through giflib, holding back one pending picture
 * at a time. WritePending compares that picture with the last one written, picks the rectangle to
 * store and passes it to WriteImage, after the header if none is out yet. Check keeps the first
 * giflib failure in failure_; from then on no further picture is started, and Finish discards the
 * file instead of committing it.
 */
#include "files/gif_recorder.h"

#include <gif_lib.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <utility>

#include "pc/display.h"

namespace fl {

namespace {

GifColorType ShownColour(DacRegister c) {
  return GifColorType{WidenIntensity(c.r), WidenIntensity(c.g), WidenIntensity(c.b)};
}

// The system's reason when a write or close failed, else giflib's.
std::string Reason(int code, int savedErrno) {
  const bool fromSystem = code == E_GIF_ERR_WRITE_FAILED || code == E_GIF_ERR_DISK_IS_FULL ||
                          code == E_GIF_ERR_CLOSE_FAILED;
  return fromSystem && savedErrno != 0 ? std::strerror(savedErrno) : GifErrorString(code);
}

}  // namespace

std::unique_ptr<GifRecorder> GifRecorder::Create(const std::string& path, std::string& error) {
  // With gif_ still null, the destructor's Finish returns at once on either early return below.
  std::unique_ptr<GifRecorder> recorder(new GifRecorder(nullptr, path));
  if (!recorder->file_.Create(path, error)) return nullptr;
  int code = 0;
  recorder->gif_ = EGifOpenFileHandle(recorder->file_.descriptor(), &code);
  if (recorder->gif_ == nullptr) {
    error = UnwrittenMessage(path, GifErrorString(code));
    return nullptr;
  }
  recorder->file_.Release();  // giflib closes it
  return recorder;
}

GifRecorder::GifRecorder(GifFileType* gif, std::string path)
    : ScreenRecorder(Grid::EachView),
      gif_(gif),
      path_(std::move(path)),
      colourMap_(GifMakeMapObject(256, nullptr)) {
  // WritePending returns early on a failure, so the null colour map is never filled; Finish then
  // reports this message.
  if (colourMap_ == nullptr) failure_ = "out of memory";
}

GifRecorder::~GifRecorder() {
  // Finish may still write the last picture, which needs colourMap_, so the map is freed only
  // afterwards.
  std::string ignored;
  Finish(ignored);
  GifFreeMapObject(colourMap_);
}

void GifRecorder::Check(int result) {
  // Saved before anything else here can change errno. Only the first failure is kept, as later
  // ones tend to follow from it.
  const int savedErrno = errno;
  if (result == GIF_OK || !failure_.empty()) return;
  failure_ = Reason(gif_->Error, savedErrno);
}

void GifRecorder::WriteHeader() {
  // The first picture's colours become the global table. They are kept apart because colourMap_ is
  // refilled for local tables and cannot serve for the comparison in WriteImage.
  std::memcpy(globalColours_, pendingColours_, sizeof globalColours_);
  for (int i = 0; i < 256; ++i) {
    colourMap_->Colors[i] = ShownColour(globalColours_[i]);
  }
  // The version and the aspect byte go out with the screen descriptor, so both must be set before
  // EGifPutScreenDesc.
  EGifSetGifVersion(gif_, true);
  gif_->AspectByte = kGifAspectByte;
  Check(EGifPutScreenDesc(gif_, kScreenWidth, kScreenHeight, 8, 0, colourMap_));
  // Loop forever: the application extension that browsers honour.
  static const GifByteType kLoopName[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
  static const GifByteType kLoopForever[] = {1, 0, 0};
  Check(EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE));
  Check(EGifPutExtensionBlock(gif_, sizeof kLoopName, kLoopName));
  Check(EGifPutExtensionBlock(gif_, sizeof kLoopForever, kLoopForever));
  Check(EGifPutExtensionTrailer(gif_));
  headerWritten_ = true;
}

void GifRecorder::WriteImage(uint32_t delayCs, int left, int top, int width, int height) {
  GraphicsControlBlock control{};
  // Each image stays on the screen under the next one, which the partial rectangles of
  // WritePending rely on.
  control.DisposalMode = DISPOSE_DO_NOT;
  control.UserInputFlag = false;
  control.DelayTime = static_cast<int>(delayCs);
  control.TransparentColor = NO_TRANSPARENT_COLOR;
  GifByteType extension[4];
  EGifGCBToExtension(&control, extension);
  Check(EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, sizeof extension, extension));

  const bool local = !SameColours(pendingColours_, globalColours_);
  if (local) {
    for (int i = 0; i < 256; ++i) {
      colourMap_->Colors[i] = ShownColour(pendingColours_[i]);
    }
  }
  if (!local && gif_->Image.ColorMap != nullptr) {
    // giflib keeps a copy of the last local table and, for an image without
    // one, drops its pointer without freeing it.
    GifFreeMapObject(gif_->Image.ColorMap);
    gif_->Image.ColorMap = nullptr;
  }
  Check(EGifPutImageDesc(gif_, left, top, width, height, false, local ? colourMap_ : nullptr));
  for (int y = top; y < top + height && failure_.empty(); ++y) {
    Check(EGifPutLine(gif_, pendingPixels_ + y * kScreenWidth + left, width));
  }
}

void GifRecorder::WritePending() {
  if (!failure_.empty()) return;
  if (!headerWritten_) WriteHeader();
  int left = 0, top = 0, right = kScreenWidth - 1, bottom = kScreenHeight - 1;
  // Pixels are compared as colour indices, which says nothing about the picture once the colours
  // differ; then, and for the first picture, the whole screen is written.
  if (haveWritten_ && SameColours(pendingColours_, writtenColours_)) {
    // Only the rectangle that changed; the rest stays as the last frame left it.
    left = kScreenWidth, top = kScreenHeight, right = -1, bottom = -1;
    for (int y = 0; y < kScreenHeight; ++y) {
      const uint8_t* now = pendingPixels_ + y * kScreenWidth;
      const uint8_t* before = writtenPixels_ + y * kScreenWidth;
      if (std::memcmp(now, before, kScreenWidth) == 0) continue;
      // The row is known to differ, so both scans stop inside it. A row that differs only at
      // columns 10 and 200 gives x0 = 10 and x1 = 200.
      int x0 = 0, x1 = kScreenWidth - 1;
      while (now[x0] == before[x0]) ++x0;
      while (now[x1] == before[x1]) --x1;
      top = std::min(top, y);
      bottom = y;
      left = std::min(left, x0);
      right = std::max(right, x1);
    }
    if (right < 0) left = top = right = bottom = 0;  // nothing changed: one pixel carries the delay
  }
  // A delay longer than 16 bits continues in frames of one unchanged pixel.
  uint64_t delay = pendingDelayCs_;
  // A delay of 100000 goes out as 65535 with the picture and 34465 with a one-pixel image. A delay
  // of 0 still writes the picture, since this first call stands outside the loop.
  uint32_t part = static_cast<uint32_t>(std::min<uint64_t>(delay, kMaxRecordDelayCs));
  WriteImage(part, left, top, right - left + 1, bottom - top + 1);
  delay -= part;
  while (delay > 0 && failure_.empty()) {
    part = static_cast<uint32_t>(std::min<uint64_t>(delay, kMaxRecordDelayCs));
    WriteImage(part, 0, 0, 1, 1);
    delay -= part;
  }
  std::memcpy(writtenPixels_, pendingPixels_, kFramebufferSize);
  std::memcpy(writtenColours_, pendingColours_, sizeof writtenColours_);
  haveWritten_ = true;
  havePending_ = false;
}

bool GifRecorder::Finish(std::string& error) {
  // Also a recorder whose file could not be created.
  if (!IsOpen() || gif_ == nullptr) return true;
  // Must come before the close, which ends the file and frees gif_.
  EndFrames();
  int code = 0;
  // Cleared so that an errno left by an earlier call is not reported as the reason the close
  // failed.
  errno = 0;
  const int closed = EGifCloseFile(gif_, &code);
  const int savedErrno = errno;
  if (closed != GIF_OK && failure_.empty()) failure_ = Reason(code, savedErrno);
  gif_ = nullptr;
  if (failure_.empty()) return file_.Commit(error);
  file_.Discard();
  error = Failure();
  return false;
}

}  // namespace fl
