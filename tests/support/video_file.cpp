/*
 * Reads a media file packet by packet, sends each packet to its stream's decoder and lets one
 * routine, take, turn the decoded frames into times, RGB pictures and sound samples. The first
 * picture's timestamp becomes time zero for both streams. A picture is held until the next one
 * arrives, because only then is it known which requested moments it covers. ScreenPsnr stands
 * apart and scores one picture against a 320 x 200 screen.
 */
#include "support/video_file.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace fl::test {

namespace {

// The context stays null when OpenDecoder finds no stream or codec, which DecodeVideo checks
// before using it; avcodec_free_context accepts null.
struct Decoder {
  AVCodecContext* context = nullptr;
  int stream = -1;
  ~Decoder() { avcodec_free_context(&context); }
};

bool OpenDecoder(AVFormatContext* format, AVMediaType type, Decoder& d) {
  const AVCodec* codec = nullptr;
  d.stream = av_find_best_stream(format, type, -1, -1, &codec, 0);
  if (d.stream < 0 || codec == nullptr) return false;
  d.context = avcodec_alloc_context3(codec);
  avcodec_parameters_to_context(d.context, format->streams[d.stream]->codecpar);
  // Gives the decoder the unit of the packets' timestamps.
  d.context->pkt_timebase = format->streams[d.stream]->time_base;
  return avcodec_open2(d.context, codec, nullptr) >= 0;
}

}  // namespace

DecodedVideo DecodeVideo(const std::filesystem::path& path, const std::vector<double>& atMs) {
  DecodedVideo out;
  av_log_set_level(AV_LOG_ERROR);
  AVFormatContext* format = nullptr;
  if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) {
    ADD_FAILURE() << "cannot open " << path;
    return out;
  }
  avformat_find_stream_info(format, nullptr);
  Decoder video, audio;
  EXPECT_TRUE(OpenDecoder(format, AVMEDIA_TYPE_VIDEO, video)) << "no picture stream";
  EXPECT_TRUE(OpenDecoder(format, AVMEDIA_TYPE_AUDIO, audio)) << "no sound stream";
  VideoStreams& s = out.streams;
  s.container = format->iformat->name;
  if (video.context != nullptr) {
    const AVStream* st = format->streams[video.stream];
    s.videoCodec = video.context->codec->name;
    s.width = video.context->width;
    s.height = video.context->height;
    // A numerator of 0 means the container states no aspect.
    const AVRational sar = st->sample_aspect_ratio.num != 0 ? st->sample_aspect_ratio
                                                            : st->codecpar->sample_aspect_ratio;
    s.sarNum = sar.num;
    s.sarDen = sar.den;
    s.frameRate = av_q2d(st->avg_frame_rate);
  }
  if (audio.context != nullptr) {
    s.audioCodec = audio.context->codec->name;
    s.sampleRate = audio.context->sample_rate;
    s.channels = audio.context->ch_layout.nb_channels;
  }

  std::vector<double> wanted = atMs;
  std::sort(wanted.begin(), wanted.end());
  // Results keep the order of atMs; a moment no picture covers leaves its entry empty.
  out.shown.resize(atMs.size());
  std::vector<std::array<uint8_t, 3>> rgb;
  SwsContext* scale = nullptr;
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  // The picture decoded last stands until the next one's moment.
  std::vector<std::array<uint8_t, 3>> last;
  double lastMs = -1;
  double originMs = 0;
  bool haveOrigin = false;
  // Gives the held picture to the moments in [lastMs, nextMs). With pictures at 0, 40 and 80 ms, a
  // request for 50 gets the one from 40 when the one at 80 arrives. lastMs is -1 until there is a
  // picture.
  const auto showUntil = [&](double nextMs) {
    for (size_t i = 0; i < atMs.size(); ++i)
      if (atMs[i] >= lastMs && atMs[i] < nextMs && lastMs >= 0) out.shown[i] = last;
  };
  const auto take = [&](Decoder& d, bool isVideo) {
    // One packet may yield no frame or several, so the decoder is emptied until it wants more
    // input or has ended.
    while (avcodec_receive_frame(d.context, frame) >= 0) {
      const AVRational tb = format->streams[d.stream]->time_base;
      const int64_t pts = frame->best_effort_timestamp;
      double ms = 1000.0 * av_q2d(tb) * double(pts);
      if (isVideo && !haveOrigin) {
        originMs = ms;
        haveOrigin = true;
      }
      // Sound before the first picture (none is expected) is left out.
      if (!haveOrigin) continue;
      ms -= originMs;
      if (isVideo) {
        const double endMs = ms + 1000.0 * av_q2d(tb) * double(frame->pkt_duration);
        s.videoMs = std::max(s.videoMs, endMs);
        out.frameMs.push_back(ms);
        // Must come before last and lastMs are replaced, as it hands out the previous picture.
        showUntil(ms);
        scale = sws_getCachedContext(scale, frame->width, frame->height,
                                     AVPixelFormat(frame->format), frame->width, frame->height,
                                     AV_PIX_FMT_RGB24, SWS_POINT, nullptr, nullptr, nullptr);
        // Studio-range BT.601, as the files say.
        sws_setColorspaceDetails(scale, sws_getCoefficients(SWS_CS_ITU601), 0,
                                 sws_getCoefficients(SWS_CS_ITU601), 1, 0, 1 << 16, 1 << 16);
        rgb.assign(size_t(frame->width) * frame->height, {});
        // The three-byte arrays lie back to back, so the vector serves as one packed RGB buffer.
        uint8_t* dst[1] = {rgb[0].data()};
        int dstStride[1] = {3 * frame->width};
        sws_scale(scale, frame->data, frame->linesize, 0, frame->height, dst, dstStride);
        last = rgb;
        lastMs = ms;
      } else {
        s.audioMs = std::max(s.audioMs, ms + 1000.0 * frame->nb_samples / frame->sample_rate);
        // At 48000 Hz, 20 ms is sample 960. For sound before the first picture start is negative:
        // with -312, at is 0 and the loop begins at i = 312, dropping what lies before time zero.
        const int64_t start = std::llround(ms * frame->sample_rate / 1000.0);
        const size_t at = size_t(std::max<int64_t>(0, start));
        if (out.sound.size() < at + size_t(frame->nb_samples))
          out.sound.resize(at + size_t(frame->nb_samples));
        for (int i = int(at - start); i < frame->nb_samples; ++i) {
          float v = 0;
          if (frame->format == AV_SAMPLE_FMT_FLTP || frame->format == AV_SAMPLE_FMT_FLT)
            v = reinterpret_cast<const float*>(frame->data[0])[i];
          else if (frame->format == AV_SAMPLE_FMT_S16 || frame->format == AV_SAMPLE_FMT_S16P)
            v = reinterpret_cast<const int16_t*>(frame->data[0])[i] / 32768.0f;
          out.sound[size_t(start + i)] = v;
        }
      }
    }
  };
  while (av_read_frame(format, packet) >= 0) {
    if (packet->stream_index == video.stream && video.context != nullptr) {
      avcodec_send_packet(video.context, packet);
      take(video, true);
    } else if (packet->stream_index == audio.stream && audio.context != nullptr) {
      avcodec_send_packet(audio.context, packet);
      take(audio, false);
    }
    av_packet_unref(packet);
  }
  if (video.context != nullptr) {
    // A null packet starts draining: the decoder gives up the frames it still held back.
    avcodec_send_packet(video.context, nullptr);
    take(video, true);
  }
  if (audio.context != nullptr) {
    avcodec_send_packet(audio.context, nullptr);
    take(audio, false);
  }
  // No later picture ends the last one, so it covers every moment from its own onwards.
  showUntil(1e300);
  sws_freeContext(scale);
  av_frame_free(&frame);
  av_packet_free(&packet);
  avformat_close_input(&format);
  return out;
}

double ScreenPsnr(const std::vector<std::array<uint8_t, 3>>& decoded, int width, int height,
                  const std::vector<std::array<uint8_t, 3>>& screen) {
  // Sizes that do not match or do not divide into whole blocks score 0, which fails any positive
  // threshold.
  if (decoded.size() != size_t(width) * height || screen.size() != 320u * 200u || width % 320 ||
      height % 200)
    return 0;
  // For 640 x 400 a block is 2 x 2, so picture pixel (5, 3) is compared with screen pixel (2, 1).
  const int bx = width / 320, by = height / 200;
  double sum = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < 3; ++c) {
        const double d = double(decoded[size_t(y) * width + x][c]) -
                         double(screen[size_t(y / by) * 320 + x / bx][c]);
        sum += d * d;
      }
  const double mse = sum / (3.0 * width * height);
  // Identical pictures would divide by zero and get 99 instead. A mean squared error of 65.025
  // gives 10 * log10(1000) = 30 dB.
  return mse == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

}  // namespace fl::test
