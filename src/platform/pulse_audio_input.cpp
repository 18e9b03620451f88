#include "platform/pulse_audio_input.h"

#include <pulse/pulseaudio.h>

#include <string>

#include "platform/loaded_library.h"

namespace mirabont::platform {
namespace {

// PulseAudio's entry points, from the library opened on first use (platform/loaded_library.h).
#define MIRABONT_PULSE(X) \
  X(pa_, context_connect) X(pa_, context_disconnect) X(pa_, context_get_source_info_by_name) \
  X(pa_, context_get_state) X(pa_, context_new) X(pa_, context_set_state_callback) X(pa_, context_unref) \
  X(pa_, operation_get_state) X(pa_, operation_unref) X(pa_, sample_spec_valid) X(pa_, stream_connect_record) \
  X(pa_, stream_cork) X(pa_, stream_disconnect) X(pa_, stream_drop) X(pa_, stream_get_state) X(pa_, stream_new) \
  X(pa_, stream_peek) X(pa_, stream_set_read_callback) X(pa_, stream_set_state_callback) X(pa_, stream_unref) \
  X(pa_, threaded_mainloop_free) X(pa_, threaded_mainloop_get_api) X(pa_, threaded_mainloop_lock) \
  X(pa_, threaded_mainloop_new) X(pa_, threaded_mainloop_signal) X(pa_, threaded_mainloop_start) \
  X(pa_, threaded_mainloop_stop) X(pa_, threaded_mainloop_unlock) X(pa_, threaded_mainloop_wait) \
  X(pa_, usec_to_bytes)

struct Pulse {
  MIRABONT_PULSE(MIRABONT_ENTRY_SLOT)
  bool loaded = false;
};

// Every caller checks `loaded` first, or comes after a call that did.
const Pulse& pulse() {
  static const Pulse table = [] {
    Pulse table;
    LoadedLibrary library("libpulse.so.0");
    table.loaded = library.loaded() MIRABONT_PULSE(MIRABONT_ENTRY_TAKE);
    return table;
  }();
  return table;
}

// Blocks of about this length: PulseAudio's own default for a record stream is around two
// seconds, far too coarse for a recording that may be stopped at any moment.
constexpr pa_usec_t kFragmentUsec = 20'000;

// A threaded main loop and a context connected on it. Every call into PulseAudio holds the
// loop's lock; callbacks run on the loop's thread with the lock held.
struct Connection {
  pa_threaded_mainloop* loop = nullptr;
  pa_context* context = nullptr;

  ~Connection() {
    if (!loop) return;
    if (context) {
      pulse().threaded_mainloop_lock(loop);
      pulse().context_set_state_callback(context, nullptr, nullptr);
      pulse().context_disconnect(context);
      pulse().context_unref(context);
      pulse().threaded_mainloop_unlock(loop);
    }
    pulse().threaded_mainloop_stop(loop);
    pulse().threaded_mainloop_free(loop);
  }
};

class LoopLock {
 public:
  explicit LoopLock(pa_threaded_mainloop* loop) : loop_(loop) { pulse().threaded_mainloop_lock(loop_); }
  ~LoopLock() { pulse().threaded_mainloop_unlock(loop_); }
  LoopLock(const LoopLock&) = delete;
  LoopLock& operator=(const LoopLock&) = delete;

 private:
  pa_threaded_mainloop* loop_;
};

void signal_loop(pa_context*, void* loop) { pulse().threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0); }

std::shared_ptr<Connection> connect() {
  if (!pulse().loaded) return nullptr;
  auto connection = std::make_shared<Connection>();
  connection->loop = pulse().threaded_mainloop_new();
  if (!connection->loop) return nullptr;
  connection->context = pulse().context_new(pulse().threaded_mainloop_get_api(connection->loop), "Mirabont");
  if (!connection->context) return nullptr;
  pulse().context_set_state_callback(connection->context, signal_loop, connection->loop);
  // No autospawn: recording must not start an audio server behind the user's back.
  if (pulse().context_connect(connection->context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) return nullptr;
  if (pulse().threaded_mainloop_start(connection->loop) < 0) return nullptr;
  LoopLock lock(connection->loop);
  for (;;) {
    pa_context_state_t state = pulse().context_get_state(connection->context);
    if (state == PA_CONTEXT_READY) return connection;
    if (!PA_CONTEXT_IS_GOOD(state)) return nullptr;
    pulse().threaded_mainloop_wait(connection->loop);
  }
}

// Waits, with the loop locked, until the operation is done or cancelled (the context died).
void wait_for(pa_threaded_mainloop* loop, pa_operation* operation) {
  if (!operation) return;
  while (pulse().operation_get_state(operation) == PA_OPERATION_RUNNING) pulse().threaded_mainloop_wait(loop);
  pulse().operation_unref(operation);
}

struct SourceLookup {
  pa_threaded_mainloop* loop;
  bool found = false;
  std::string name;
  pa_sample_spec spec{};
};

void on_source_info(pa_context*, const pa_source_info* info, int eol, void* data) {
  auto* lookup = static_cast<SourceLookup*>(data);
  if (info && eol == 0) {
    lookup->found = true;
    lookup->name = info->name;
    lookup->spec = info->sample_spec;
  }
  pulse().threaded_mainloop_signal(lookup->loop, 0);
}

SourceLookup look_up_source(Connection& connection, const char* name) {
  SourceLookup lookup{connection.loop};
  LoopLock lock(connection.loop);
  wait_for(connection.loop, pulse().context_get_source_info_by_name(connection.context, name, on_source_info, &lookup));
  return lookup;
}

SampleFormat format_of(pa_sample_format_t format) {
  switch (format) {
    case PA_SAMPLE_FLOAT32NE: return SampleFormat::f32;
    case PA_SAMPLE_S16NE: return SampleFormat::s16;
    case PA_SAMPLE_S32NE: return SampleFormat::s32;
    default: return SampleFormat::unsupported;  // PulseAudio has no 16-bit unsigned format
  }
}

pa_sample_format_t pulse_format(SampleFormat format) {
  switch (format) {
    case SampleFormat::f32: return PA_SAMPLE_FLOAT32NE;
    case SampleFormat::s16: return PA_SAMPLE_S16NE;
    case SampleFormat::s32: return PA_SAMPLE_S32NE;
    default: return PA_SAMPLE_INVALID;
  }
}

// What the stream's callbacks reach; it lives as long as the stream object.
struct StreamCallbacks {
  pa_threaded_mainloop* loop;
  DataHandler on_data;
  ErrorHandler on_error;
  bool live = false;  // built; from then on a failed or ended stream is an error
};

void on_stream_state(pa_stream* stream, void* data) {
  auto* callbacks = static_cast<StreamCallbacks*>(data);
  pa_stream_state_t state = pulse().stream_get_state(stream);
  // The source going away (the stream may not move) or the server dying both end here.
  if (callbacks->live && (state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED)) callbacks->on_error();
  pulse().threaded_mainloop_signal(callbacks->loop, 0);
}

void on_stream_read(pa_stream* stream, size_t, void* data) {
  auto* callbacks = static_cast<StreamCallbacks*>(data);
  for (;;) {
    const void* bytes = nullptr;
    size_t length = 0;
    if (pulse().stream_peek(stream, &bytes, &length) < 0 || length == 0) return;
    // A hole (no data for a stretch) carries no samples; it is dropped like any fragment.
    if (bytes) callbacks->on_data(std::span(static_cast<const std::byte*>(bytes), length));
    pulse().stream_drop(stream);
  }
}

void on_success(pa_stream*, int success, void* data) {
  auto* result = static_cast<std::pair<pa_threaded_mainloop*, bool>*>(data);
  result->second = success != 0;
  pulse().threaded_mainloop_signal(result->first, 0);
}

class PulseStream final : public InputStream {
 public:
  PulseStream(std::shared_ptr<Connection> connection, DataHandler on_data, ErrorHandler on_error)
      : connection_(std::move(connection)),
        callbacks_{connection_->loop, std::move(on_data), std::move(on_error)} {}

  ~PulseStream() override {
    if (!stream_) return;
    LoopLock lock(connection_->loop);
    // With the callbacks cleared under the loop's lock, none can run after this.
    callbacks_.live = false;
    pulse().stream_set_read_callback(stream_, nullptr, nullptr);
    pulse().stream_set_state_callback(stream_, nullptr, nullptr);
    pulse().stream_disconnect(stream_);
    pulse().stream_unref(stream_);
  }

  bool build(const std::string& source, const InputConfig& config) {
    pa_sample_spec spec{pulse_format(config.format), config.sample_rate, static_cast<std::uint8_t>(config.channels)};
    if (config.channels > PA_CHANNELS_MAX || !pulse().sample_spec_valid(&spec)) return false;
    LoopLock lock(connection_->loop);
    stream_ = pulse().stream_new(connection_->context, "Voice input", &spec, nullptr);
    if (!stream_) return false;
    pulse().stream_set_state_callback(stream_, on_stream_state, &callbacks_);
    pulse().stream_set_read_callback(stream_, on_stream_read, &callbacks_);
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<std::uint32_t>(-1);
    attr.tlength = attr.prebuf = attr.minreq = static_cast<std::uint32_t>(-1);
    attr.fragsize = static_cast<std::uint32_t>(pulse().usec_to_bytes(kFragmentUsec, &spec));
    // Corked until started; never moved to another source when this one goes away.
    auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_START_CORKED | PA_STREAM_DONT_MOVE | PA_STREAM_ADJUST_LATENCY);
    if (pulse().stream_connect_record(stream_, source.c_str(), &attr, flags) < 0) return false;
    for (;;) {
      pa_stream_state_t state = pulse().stream_get_state(stream_);
      if (state == PA_STREAM_READY) break;
      if (!PA_STREAM_IS_GOOD(state)) return false;
      pulse().threaded_mainloop_wait(connection_->loop);
    }
    callbacks_.live = true;
    return true;
  }

  bool start() override {
    LoopLock lock(connection_->loop);
    std::pair<pa_threaded_mainloop*, bool> result{connection_->loop, false};
    wait_for(connection_->loop, pulse().stream_cork(stream_, 0, on_success, &result));
    return result.second;
  }

 private:
  std::shared_ptr<Connection> connection_;
  StreamCallbacks callbacks_;
  pa_stream* stream_ = nullptr;
};

class PulseDevice final : public InputDevice {
 public:
  PulseDevice(std::shared_ptr<Connection> connection, std::string source)
      : connection_(std::move(connection)), source_(std::move(source)) {}

  std::optional<InputConfig> default_config() override {
    SourceLookup lookup = look_up_source(*connection_, source_.c_str());
    if (!lookup.found || !pulse().sample_spec_valid(&lookup.spec)) return std::nullopt;
    return InputConfig{lookup.spec.rate, lookup.spec.channels, format_of(lookup.spec.format)};
  }

  std::unique_ptr<InputStream> build_stream(const InputConfig& config, DataHandler on_data,
                                            ErrorHandler on_error) override {
    auto stream = std::make_unique<PulseStream>(connection_, std::move(on_data), std::move(on_error));
    if (!stream->build(source_, config)) return nullptr;
    return stream;
  }

 private:
  std::shared_ptr<Connection> connection_;
  std::string source_;
};

}  // namespace

std::unique_ptr<InputDevice> PulseAudioInput::default_device() {
  auto connection = connect();
  if (!connection) return nullptr;
  SourceLookup lookup = look_up_source(*connection, "@DEFAULT_SOURCE@");
  if (!lookup.found) return nullptr;
  return std::make_unique<PulseDevice>(std::move(connection), lookup.name);
}

}  // namespace mirabont::platform
