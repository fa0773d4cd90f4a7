/*
 * Records the screen and the speaker into a WebM or MP4 file through FFmpeg, encoding on a thread
 * of its own. The program's calls become items in one bounded queue, so pictures and speaker
 * changes reach the encoders in the order they were made. The thread takes the items one by one,
 * gives each frame its number as time stamp, renders the sound up to the matching sample and muxes
 * both streams. One mutex and one condition variable guard the queue, the picture slots and the
 * state. The thread leaves its loop only at an End item, which Finish queues before it joins.
 */
#include "files/video_recorder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "files/atomic_file.h"
#include "files/gif_recorder.h"
#include "pc/speaker_sound.h"

namespace fl {

namespace {

// Time is counted in frames and samples: 50 frames of 960 samples make a second of 48000.
constexpr int kSamplesPerFrame = kVideoSampleRate / kVideoFramesPerSecond;  // 960
constexpr double kSamplesPerMs = kVideoSampleRate / 1000.0;
constexpr int kPictureSlots = 8;  // 160 ms of changing pictures ahead of the encoder
constexpr int kItemSlots = 1024;  // pictures, repeats and speaker calls
// In frames: 5 * 50 = 250, so a player that seeks finds a key frame at least every five seconds.
constexpr int kKeyFrameInterval = 5 * kVideoFramesPerSecond;
constexpr int kEncoderNice = 10;

// A screen as palette indices with the palette of that moment, so a change of colours alone also
// makes a new picture.
struct Picture {
  uint8_t pixels[kFramebufferSize];
  DacRegister colours[256];
};

// One entry of the queue, in the order of the program's calls.
struct Item {
  enum class Kind : uint8_t { Frames, Speaker, End };
  Kind kind;
  int slot;         // Frames: the picture, or -1 for the one before
  uint64_t first;   // Frames: the first frame's number; End: how many frames
  uint64_t count;   // Frames: how many frames in a row show it
  uint64_t sample;  // Speaker: the sample it takes effect at
  uint32_t divisor;
};

// The screen's colours in BT.601's studio range, which every player assumes
// of a video that says nothing else.
struct YuvColour {
  uint8_t y, u, v;
};

uint8_t Clamped(double v) { return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }

// Full white (r, g and b at 255) gives y = 16 + 219 = 235, and u = v = 128 because each chroma
// row's weights add up to 0. Full blue gives y 41, u 240, v 110.
YuvColour ToYuv(DacRegister c) {
  const double r = WidenIntensity(c.r), g = WidenIntensity(c.g), b = WidenIntensity(c.b);
  return {Clamped(16.0 + (65.481 * r + 128.553 * g + 24.966 * b) / 255.0),
          Clamped(128.0 + (-37.797 * r - 74.203 * g + 112.0 * b) / 255.0),
          Clamped(128.0 + (112.0 * r - 93.786 * g - 18.214 * b) / 255.0)};
}

std::string AvReason(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

}  // namespace

// The fields fall into three groups: those shared under the mutex, those only the program's calls
// touch, and those only the thread touches once it runs. The last two need no lock, so a field
// that changes sides needs one.
struct VideoRecorder::Encoder {
  std::string path;
  RecordingFormat format;

  // The queue, shared with the encoding thread.
  std::mutex mutex;
  // Signals every kind of change: an item queued or taken, a slot freed, a new state. Waiters
  // therefore check their own condition again after each wake-up.
  std::condition_variable changed;
  std::array<Item, kItemSlots> items{};
  // Both only grow; their difference is the number of items in the queue and the remainder by 1024
  // the place. With 1030 pushed and 10 taken, 1020 are queued and the next one goes to place 6.
  uint64_t itemsPushed = 0, itemsTaken = 0;
  std::array<Picture, kPictureSlots> pictures{};
  // True from the moment a picture is queued until its frames are encoded. The thread reads the
  // slot's pixels without the mutex, and this flag is what keeps them from being overwritten
  // meanwhile.
  std::array<bool, kPictureSlots> pictureBusy{};
  // When set, a changed picture that finds no free slot is skipped instead of waited for.
  bool realTime = false;
  // Counts skipped pictures, not frames: one skipped picture that stood for three frames adds 1.
  uint64_t repeated = 0;
  // Writing begins once the file's header is written. A file that cannot be opened goes from
  // Starting straight to Done.
  enum class State : uint8_t { Starting, Writing, Done } state = State::Starting;
  bool ok = true;
  std::string error;

  // The program's side.
  Picture last{};  // the picture queued last
  bool haveLast = false;
  int lastSlot = 0;

  // The thread's side.
  AVFormatContext* muxer = nullptr;
  AVCodecContext* video = nullptr;
  AVCodecContext* audio = nullptr;
  AVStream* videoStream = nullptr;
  AVStream* audioStream = nullptr;
  // One frame reused for the whole video. It keeps the last picture's pixels, which is what lets
  // an item without a slot repeat it.
  AVFrame* picture = nullptr;
  AVFrame* sound = nullptr;
  AVPacket* packet = nullptr;
  SquareSpeaker speaker{kVideoSampleRate};
  std::vector<float> rendered;  // speaker samples not yet in an audio frame
  // Counted from the start of the recording; sound before this sample is already rendered and
  // cannot be changed.
  uint64_t samplesRendered = 0;
  // Samples sent to the encoder so far, which is also the next sound frame's time stamp in units
  // of 1/48000 s.
  int64_t audioPts = 0;
  std::string failure;  // the first error of the encoding
  std::string told;     // its message, for the program's side (under the mutex)
  // Lent by WriteFileAtomically for the length of Write; the muxer reaches it through WritePacket
  // and Seek.
  std::FILE* file = nullptr;
  int fileErrno = 0;  // of the first failed write or seek

  std::thread thread;

  // --- the program's side ---

  // Waits for room even when real-time: the queue holds far more calls
  // than a pass of the view loop makes, so only an encoder that has stopped
  // altogether fills it.  Once the thread is done (a file that could not be
  // opened), everything is dropped.
  void Push(const Item& item, std::unique_lock<std::mutex>& lock) {
    changed.wait(lock,
                 [&] { return itemsPushed - itemsTaken < kItemSlots || state == State::Done; });
    if (state == State::Done) return;
    items[itemsPushed++ % kItemSlots] = item;
    changed.notify_all();
  }

  // The search starts after the slot used last: with lastSlot 2 it tries 3, 4, 5, 6, 7, 0, 1, 2.
  // Returns -1 when all are busy and waiting is unwanted or pointless. The caller holds the lock,
  // and the wait releases it so that the thread can free a slot.
  int FreeSlot(std::unique_lock<std::mutex>& lock) {
    for (;;) {
      for (int i = 0; i < kPictureSlots; ++i) {
        const int slot = (lastSlot + 1 + i) % kPictureSlots;
        if (!pictureBusy[slot]) return slot;
      }
      if (realTime || state == State::Done) return -1;
      changed.wait(lock);
    }
  }

  // --- the thread's side ---

  void Run() {
    // Below the view loop, so that on a busy machine the window's frames
    // come first; the encoder's own worker threads inherit it.
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), kEncoderNice);
    std::string fileError;
    const bool written = WriteFileAtomically(
        path, [this](std::FILE* into, std::string& reason) { return Write(into, reason); },
        fileError);
    {
      const std::lock_guard lock(mutex);
      if (!written) {
        ok = false;
        error = fileError;
      }
      // Set together with ok and error under one lock, so whoever sees Done also sees the final
      // result.
      state = State::Done;
    }
    changed.notify_all();
    // Touches only the thread's own fields, so it may run after Done is announced; the Encoder
    // itself lives on until the thread is joined.
    Release();
  }

  // After a failure the loop goes on taking items without encoding them, so the program's side
  // does not get stuck on a full queue. The failure is returned at the End item.
  bool Write(std::FILE* into, std::string& reason) {
    if (!Open(into)) {
      reason = failure;
      return false;
    }
    {
      const std::lock_guard lock(mutex);
      // A Create that checks the start waits for this moment.
      state = State::Writing;
    }
    changed.notify_all();
    for (bool end = false; !end;) {
      Item item;
      {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return itemsTaken < itemsPushed; });
        item = items[itemsTaken % kItemSlots];
      }
      switch (item.kind) {
        case Item::Kind::Speaker:
          // The sound up to the call is rendered with the old divisor first; the new one then
          // starts exactly at its sample.
          RenderSoundTo(item.sample);
          speaker.Set(item.divisor);
          break;
        case Item::Kind::Frames: EncodeFrames(item); break;
        case Item::Kind::End:
          end = true;
          Close(item.first);
          break;
      }
      {
        const std::lock_guard lock(mutex);
        // The slot is freed only now that EncodeFrames has copied the picture out of it. The item
        // leaves the queue in the same step.
        if (item.kind == Item::Kind::Frames && item.slot >= 0) pictureBusy[item.slot] = false;
        ++itemsTaken;
      }
      changed.notify_all();
    }
    reason = failure;
    return failure.empty();
  }

  // A failed write or seek of the file says the system's reason alone.
  bool Check(int code, const char* what) {
    if (code >= 0) return true;
    if (!failure.empty()) return false;
    failure = fileErrno != 0 ? std::strerror(fileErrno) : std::string(what) + ": " + AvReason(code);
    const std::lock_guard lock(mutex);
    told = UnwrittenMessage(path, failure);
    return false;
  }

  // As Debian 12's FFmpeg 5.1 declares it (later ones take const data).
  static int WritePacket(void* opaque, uint8_t* data, int size) {
    auto& e = *static_cast<Encoder*>(opaque);
    // Cleared first, so that a short write which sets no errno is reported as EIO and not as some
    // older error.
    errno = 0;
    if (std::fwrite(data, 1, static_cast<size_t>(size), e.file) == static_cast<size_t>(size))
      return size;
    e.fileErrno = errno != 0 ? errno : EIO;
    return AVERROR(e.fileErrno);
  }
  static int64_t Seek(void* opaque, int64_t offset, int whence) {
    auto& e = *static_cast<Encoder*>(opaque);
    // A request for the file's size, not a seek; -1 says that it is not supported.
    if (whence == AVSEEK_SIZE) return -1;
    if (fseeko(e.file, offset, whence & ~AVSEEK_FORCE) != 0) {
      e.fileErrno = errno;
      return AVERROR(errno);
    }
    return ftello(e.file);
  }

  // The encoder `name` and its stream in the file; nullptr (and the stream
  // unset) when either cannot be had.
  AVCodecContext* OpenEncoder(const char* name, AVStream*& stream, const char* kind) {
    const AVCodec* codec = avcodec_find_encoder_by_name(name);
    if (codec == nullptr) {
      // Set without Check, so `told` stays empty; the message reaches the program as the reason
      // Write returns.
      failure = std::string("this FFmpeg has no ") + name + " encoder for the " + kind;
      return nullptr;
    }
    // The muxer owns the stream and frees it with itself, while the codec context is freed in
    // Release.
    stream = avformat_new_stream(muxer, nullptr);
    AVCodecContext* context = stream == nullptr ? nullptr : avcodec_alloc_context3(codec);
    if (context == nullptr) failure = "out of memory";
    return context;
  }

  bool OpenVideo() {
    const bool webm = format == RecordingFormat::WebM;
    video = OpenEncoder(webm ? "libvpx-vp9" : "libx264", videoStream, "pictures");
    if (video == nullptr) return false;
    video->width = kVideoWidth;
    video->height = kVideoHeight;
    video->pix_fmt = AV_PIX_FMT_YUV420P;
    video->time_base = AVRational{1, kVideoFramesPerSecond};
    video->framerate = AVRational{kVideoFramesPerSecond, 1};
    // A pixel of mode 0x13 is 1.2 times as tall as wide on its 4:3 monitor.
    video->sample_aspect_ratio = AVRational{5, 6};
    video->gop_size = kKeyFrameInterval;
    video->color_range = AVCOL_RANGE_MPEG;
    video->colorspace = AVCOL_SPC_SMPTE170M;
    video->color_primaries = AVCOL_PRI_SMPTE170M;
    video->color_trc = AVCOL_TRC_SMPTE170M;
    video->thread_count = 2;
    // MP4 wants the codec's setup data once in the file's header, not in the packets; this must be
    // set before the encoder is opened.
    if (muxer->oformat->flags & AVFMT_GLOBALHEADER) video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    AVDictionary* options = nullptr;
    if (webm) {
      // Real-time speed with constant quality; flat areas of few colours are
      // what the screen-content tuning is for.
      av_dict_set(&options, "deadline", "realtime", 0);
      av_dict_set(&options, "cpu-used", "8", 0);
      av_dict_set(&options, "row-mt", "1", 0);
      av_dict_set(&options, "lag-in-frames", "0", 0);
      av_dict_set(&options, "tune-content", "screen", 0);
      av_dict_set(&options, "crf", "20", 0);
      av_dict_set(&options, "b", "0", 0);
    } else {
      av_dict_set(&options, "preset", "veryfast", 0);
      av_dict_set(&options, "tune", "animation", 0);
      av_dict_set(&options, "crf", "16", 0);
      av_dict_set(&options, "profile", "high", 0);
    }
    const int opened = avcodec_open2(video, video->codec, &options);
    // avcodec_open2 leaves the options it did not use in the dictionary, which is freed whether or
    // not it succeeded.
    av_dict_free(&options);
    if (!Check(opened, "the picture encoder")) return false;
    if (!Check(avcodec_parameters_from_context(videoStream->codecpar, video), "the pictures"))
      return false;
    // Only a wish: writing the header may change the stream's time base, which is why Drain
    // converts every time stamp.
    videoStream->time_base = video->time_base;
    videoStream->sample_aspect_ratio = video->sample_aspect_ratio;
    videoStream->avg_frame_rate = video->framerate;

    picture = av_frame_alloc();
    if (picture == nullptr) return Check(AVERROR(ENOMEM), "a picture");
    picture->format = video->pix_fmt;
    picture->width = video->width;
    picture->height = video->height;
    picture->sample_aspect_ratio = video->sample_aspect_ratio;
    picture->color_range = video->color_range;
    return Check(av_frame_get_buffer(picture, 0), "a picture");
  }

  bool OpenAudio() {
    const bool webm = format == RecordingFormat::WebM;
    audio = OpenEncoder(webm ? "libopus" : "aac", audioStream, "sound");
    if (audio == nullptr) return false;
    audio->sample_rate = kVideoSampleRate;
    av_channel_layout_default(&audio->ch_layout, 1);
    audio->bit_rate = webm ? 64000 : 96000;
    audio->time_base = AVRational{1, kVideoSampleRate};
    // Floating-point samples, as the speaker renders them, when the encoder
    // takes them; else 16 bits.
    audio->sample_fmt = AV_SAMPLE_FMT_S16;
    // The list ends with AV_SAMPLE_FMT_NONE. Without a list the 16-bit format set above stays.
    for (const AVSampleFormat* f = audio->codec->sample_fmts; f && *f != AV_SAMPLE_FMT_NONE; ++f) {
      if (*f == AV_SAMPLE_FMT_FLT || *f == AV_SAMPLE_FMT_FLTP) {
        audio->sample_fmt = *f;
        break;
      }
    }
    if (muxer->oformat->flags & AVFMT_GLOBALHEADER) audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (!Check(avcodec_open2(audio, audio->codec, nullptr), "the sound encoder")) return false;
    if (!Check(avcodec_parameters_from_context(audioStream->codecpar, audio), "the sound"))
      return false;
    audioStream->time_base = audio->time_base;
    sound = av_frame_alloc();
    if (sound == nullptr) return Check(AVERROR(ENOMEM), "the sound");
    sound->format = audio->sample_fmt;
    sound->sample_rate = audio->sample_rate;
    // Known only after the encoder is opened. A frame size of 0 means that any length will do, and
    // 960 samples, one picture's worth, are used.
    sound->nb_samples = audio->frame_size > 0 ? audio->frame_size : kSamplesPerFrame;
    if (!Check(av_channel_layout_copy(&sound->ch_layout, &audio->ch_layout), "the sound"))
      return false;
    return Check(av_frame_get_buffer(sound, 0), "the sound");
  }

  // Sets up everything up to the file's header, which needs the parameters of both streams. It may
  // stop halfway, as Release copes with whatever exists by then.
  bool Open(std::FILE* into) {
    file = into;
    const char* container = format == RecordingFormat::WebM ? "webm" : "mp4";
    packet = av_packet_alloc();
    if (packet == nullptr) return Check(AVERROR(ENOMEM), container);
    if (!Check(avformat_alloc_output_context2(&muxer, nullptr, container, nullptr), container))
      return false;
    constexpr int kBufferSize = 1 << 16;
    auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferSize));
    muxer->pb = buffer == nullptr ? nullptr
                                  : avio_alloc_context(buffer, kBufferSize, 1, this, nullptr,
                                                       &WritePacket, &Seek);
    if (muxer->pb == nullptr) {
      // The context would have owned the buffer; without one it has to be freed here.
      av_free(buffer);
      return Check(AVERROR(ENOMEM), container);
    }
    if (!OpenVideo() || !OpenAudio()) return false;
    return Check(avformat_write_header(muxer, nullptr), "the file's header");
  }

  // Every packet the encoder has ready goes into the file.
  void Drain(AVCodecContext* encoder, AVStream* stream) {
    for (;;) {
      const int got = avcodec_receive_packet(encoder, packet);
      // EAGAIN means that the encoder wants more input, EOF that it has been flushed empty.
      // Neither is a failure.
      if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return;
      if (!Check(got, "the encoder")) return;
      // From the encoder's clock to the stream's: frame 3 at 1/50 s becomes 60 in a stream that
      // counts milliseconds.
      av_packet_rescale_ts(packet, encoder->time_base, stream->time_base);
      packet->stream_index = stream->index;
      // Takes over the packet's data and leaves the packet blank, ready for the next round.
      Check(av_interleaved_write_frame(muxer, packet), "the file");
    }
  }

  // A null frame tells the encoder that no more will come and brings out what it still holds.
  // Draining after every frame keeps room for the next one.
  void Send(AVCodecContext* encoder, AVStream* stream, const AVFrame* frame) {
    if (!failure.empty()) return;
    if (Check(avcodec_send_frame(encoder, frame), "the encoder")) Drain(encoder, stream);
  }

  void FillPicture(const Picture& shown) {
    // The encoder may still hold the buffer of an earlier frame; it then gets a copy instead of
    // seeing its pixels change.
    if (!Check(av_frame_make_writable(picture), "a picture")) return;
    YuvColour yuv[256];
    for (int i = 0; i < 256; ++i) yuv[i] = ToYuv(shown.colours[i]);
    for (int y = 0; y < kScreenHeight; ++y) {
      const uint8_t* row = shown.pixels + y * kScreenWidth;
      // Each screen pixel becomes a 2 by 2 block of brightness and a single colour sample, so
      // halving the colour planes loses nothing. Screen row 5 fills brightness rows 10 and 11 and
      // colour row 5. Rows are stepped by linesize, which may be wider than the picture.
      uint8_t* y0 = picture->data[0] + 2 * y * picture->linesize[0];
      uint8_t* y1 = y0 + picture->linesize[0];
      uint8_t* u = picture->data[1] + y * picture->linesize[1];
      uint8_t* v = picture->data[2] + y * picture->linesize[2];
      for (int x = 0; x < kScreenWidth; ++x) {
        const YuvColour c = yuv[row[x]];
        y0[2 * x] = y0[2 * x + 1] = y1[2 * x] = y1[2 * x + 1] = c.y;
        u[x] = c.u;
        v[x] = c.v;
      }
    }
  }

  // The count must be at least 1. With first 100 and count 3 the time stamps are 100, 101 and 102,
  // and the sound is rendered up to sample 102 * 960 = 97920.
  void EncodeFrames(const Item& item) {
    if (!failure.empty()) return;
    if (item.slot >= 0) FillPicture(pictures[item.slot]);
    for (uint64_t i = 0; i < item.count && failure.empty(); ++i) {
      picture->pts = static_cast<int64_t>(item.first + i);
      Send(video, videoStream, picture);
    }
    // No speaker call can come before the last of these frames' moments.
    RenderSoundTo((item.first + item.count - 1) * kSamplesPerFrame);
  }

  // The speaker's sound up to sample `until`, in whole frames of the encoder.
  void RenderSoundTo(uint64_t until) {
    // A sample already passed renders nothing, so sound never goes back; a late speaker call then
    // takes effect from the current position.
    if (!failure.empty() || until <= samplesRendered) return;
    const size_t had = rendered.size();
    rendered.resize(had + (until - samplesRendered));
    speaker.Render(rendered.data() + had, static_cast<int>(until - samplesRendered));
    samplesRendered = until;
    size_t used = 0;
    // With frames of 1024 samples, 500 left over and 960 new ones make 1460: one frame is sent and
    // 436 wait for the next call.
    while (rendered.size() - used >= static_cast<size_t>(sound->nb_samples) && failure.empty()) {
      SendSound(rendered.data() + used, sound->nb_samples);
      used += static_cast<size_t>(sound->nb_samples);
    }
    rendered.erase(rendered.begin(), rendered.begin() + static_cast<std::ptrdiff_t>(used));
  }

  void SendSound(const float* samples, int count) {
    // Done while nb_samples is still the full size, because a new buffer would be sized by it.
    if (!Check(av_frame_make_writable(sound), "the sound")) return;
    const int full = sound->nb_samples;
    sound->nb_samples = count;
    if (audio->sample_fmt == AV_SAMPLE_FMT_S16) {
      auto* out = reinterpret_cast<int16_t*>(sound->data[0]);
      // Clamped before scaling, so that 1.5 becomes 32767 and does not overflow the 16 bits.
      for (int i = 0; i < count; ++i)
        out[i] = static_cast<int16_t>(std::lround(std::clamp(samples[i], -1.0f, 1.0f) * 32767.0f));
    } else {
      // Serves both float formats: with a single channel, planar and interleaved samples lie in
      // memory alike.
      std::memcpy(sound->data[0], samples, sizeof(float) * static_cast<size_t>(count));
    }
    sound->pts = audioPts;
    audioPts += count;
    Send(audio, audioStream, sound);
    // RenderSoundTo takes the frame length from here, so a shorter last frame must not leave its
    // own behind.
    sound->nb_samples = full;
  }

  // The last frames, the sound to the end of the pictures, the trailer.
  void Close(uint64_t frames) {
    // A recording without frames still gets one, with all indices and colours zero, so that the
    // video stream is not empty.
    if (frames == 0) {
      Picture black{};
      FillPicture(black);
      picture->pts = 0;
      Send(video, videoStream, picture);
      frames = 1;
    }
    RenderSoundTo(frames * kSamplesPerFrame);
    if (failure.empty() && !rendered.empty()) {
      // An encoder that takes only whole frames gets the last one padded
      // with silence.
      const bool small = (audio->codec->capabilities &
                          (AV_CODEC_CAP_SMALL_LAST_FRAME | AV_CODEC_CAP_VARIABLE_FRAME_SIZE)) != 0;
      // With 436 samples left and frames of 1024, 588 zeros are added.
      if (!small) rendered.resize(static_cast<size_t>(sound->nb_samples), 0.0f);
      SendSound(rendered.data(), static_cast<int>(rendered.size()));
      rendered.clear();
    }
    // Both encoders must be flushed before the trailer, after which no packet can be written.
    Send(video, videoStream, nullptr);
    Send(audio, audioStream, nullptr);
    if (failure.empty()) Check(av_write_trailer(muxer), "the file's end");
    if (failure.empty()) {
      avio_flush(muxer->pb);
      // avio_flush returns nothing; a write that failed in it shows only in the context's error
      // field.
      Check(muxer->pb->error, "the file");
    }
  }

  // Each of these calls accepts a null pointer, so this also cleans up after an Open that failed
  // early.
  void Release() {
    av_frame_free(&picture);
    av_frame_free(&sound);
    av_packet_free(&packet);
    avcodec_free_context(&video);
    avcodec_free_context(&audio);
    if (muxer != nullptr) {
      if (muxer->pb != nullptr) {
        // The context's current buffer is freed, as the library may have replaced the one from
        // Open. avformat_free_context does not free a context supplied by the caller.
        av_freep(&muxer->pb->buffer);
        avio_context_free(&muxer->pb);
      }
      avformat_free_context(muxer);
      muxer = nullptr;
    }
  }
};

// With a checked start it waits until the header is written or the attempt has failed, and returns
// null with the message on failure. In the background it returns at once, and such a failure shows
// up later through Failure or Finish.
std::unique_ptr<VideoRecorder> VideoRecorder::Create(const std::string& path,
                                                     RecordingFormat format, std::string& error,
                                                     Start start) {
  // The libraries' own notes (versions, statistics) stay off standard
  // error; a failure reaches the user as this program's message.
  static std::once_flag quiet;
  std::call_once(quiet, [] { av_log_set_level(AV_LOG_QUIET); });
  auto encoder = std::make_unique<Encoder>();
  encoder->path = path;
  encoder->format = format;
  Encoder& e = *encoder;
  // Started only after path and format are set, since the thread reads them. The reference stays
  // good when the unique_ptr is moved, because the Encoder itself keeps its address.
  e.thread = std::thread([&e] { e.Run(); });
  if (start == Start::InBackground)
    return std::unique_ptr<VideoRecorder>(new VideoRecorder(std::move(encoder)));
  std::unique_lock lock(e.mutex);
  e.changed.wait(lock, [&] { return e.state != Encoder::State::Starting; });
  if (e.state == Encoder::State::Done) {
    lock.unlock();
    // Destroying a thread that has not been joined would end the program.
    e.thread.join();
    error = e.error;
    return nullptr;
  }
  lock.unlock();
  return std::unique_ptr<VideoRecorder>(new VideoRecorder(std::move(encoder)));
}

VideoRecorder::VideoRecorder(std::unique_ptr<Encoder> encoder)
    : ScreenRecorder(Grid::Whole), encoder_(std::move(encoder)) {}

// An End item is what lets the thread stop, so a recorder dropped without Finish is finished here
// and its error lost.
VideoRecorder::~VideoRecorder() {
  std::string ignored;
  Finish(ignored);
}

void VideoRecorder::SetRealTime(bool realTime) {
  const std::lock_guard lock(encoder_->mutex);
  encoder_->realTime = realTime;
}

std::string VideoRecorder::Failure() const {
  const std::lock_guard lock(encoder_->mutex);
  // Covers failures that never went through Check, such as a file that could not be created or an
  // encoder FFmpeg lacks.
  if (encoder_->told.empty() && encoder_->state == Encoder::State::Done && !encoder_->ok)
    return encoder_->error;
  return encoder_->told;
}

uint64_t VideoRecorder::RepeatedPictures() const {
  const std::lock_guard lock(encoder_->mutex);
  return encoder_->repeated;
}

// Queues `count` frames starting at number `first`. An unchanged screen costs only an item with
// slot -1, not a picture slot.
void VideoRecorder::TakeSamples(uint64_t first, uint64_t count, const uint8_t* pixels,
                                const DacRegister* colours) {
  Encoder& e = *encoder_;
  // Compared before locking: `last` belongs to the program's side, and the thread is not held up
  // meanwhile.
  const bool same = e.haveLast && std::memcmp(e.last.pixels, pixels, kFramebufferSize) == 0 &&
                    std::memcmp(e.last.colours, colours, sizeof e.last.colours) == 0;
  std::unique_lock lock(e.mutex);
  int slot = -1;
  if (!same) {
    slot = e.FreeSlot(lock);
    if (slot < 0) {
      ++e.repeated;  // the encoder is behind: these frames repeat the last picture
    } else {
      std::memcpy(e.pictures[slot].pixels, pixels, kFramebufferSize);
      std::memcpy(e.pictures[slot].colours, colours, sizeof e.pictures[slot].colours);
      e.pictureBusy[slot] = true;
    }
  }
  Item item{};
  item.kind = Item::Kind::Frames;
  item.slot = slot;
  item.first = first;
  item.count = count;
  e.Push(item, lock);
  // A skipped picture leaves `last` at the one the video really shows. The same screen then still
  // counts as changed at the next call and gets another try at a slot.
  if (slot >= 0) {
    e.lastSlot = slot;
    lock.unlock();
    std::memcpy(e.last.pixels, pixels, kFramebufferSize);
    std::memcpy(e.last.colours, colours, sizeof e.last.colours);
    e.haveLast = true;
  }
}

void VideoRecorder::Speaker(double nowMs, uint32_t divisor) {
  if (!IsOpen()) return;
  Item item{};
  item.kind = Item::Kind::Speaker;
  // Times before the recording's start count as 0; 10.5 ms becomes sample 10.5 * 48 = 504.
  item.sample =
      static_cast<uint64_t>(std::llround(std::max(0.0, RecordedMs(nowMs)) * kSamplesPerMs));
  item.divisor = divisor;
  std::unique_lock lock(encoder_->mutex);
  encoder_->Push(item, lock);
}

// Queues End behind everything still waiting, so the call lasts until all of it is encoded and the
// file is in place or has failed. If the thread is already done, Push drops the item and the wait
// ends at once.
bool VideoRecorder::Finish(std::string& error) {
  if (!IsOpen()) return true;
  Close();
  Encoder& e = *encoder_;
  {
    std::unique_lock lock(e.mutex);
    Item item{};
    item.kind = Item::Kind::End;
    item.first = SamplesTaken();
    e.Push(item, lock);
    e.changed.wait(lock, [&] { return e.state == Encoder::State::Done; });
  }
  // A thread can be joined only once, which the IsOpen check above guards. After the join ok and
  // error can be read without the lock.
  e.thread.join();
  if (e.ok) return true;
  error = e.error;
  return false;
}

std::unique_ptr<ScreenRecorder> CreateRecorder(const std::string& path, std::string& error,
                                               bool inBackground) {
  RecordingFormat format;
  if (!RecordingFormatOf(path, format)) {
    error = "cannot create " + path + ": a recording's name ends in .gif, .webm or .mp4";
    return nullptr;
  }
  // The GIF recorder takes no start mode, so inBackground matters only for WebM and MP4.
  if (format == RecordingFormat::Gif) return GifRecorder::Create(path, error);
  return VideoRecorder::Create(
      path, format, error,
      inBackground ? VideoRecorder::Start::InBackground : VideoRecorder::Start::Checked);
}

}  // namespace fl
