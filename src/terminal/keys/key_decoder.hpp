// Bytes from a terminal in, keys of the PC keyboard out: escape sequences, UTF-8, Alt+digit.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "console/backend.hpp"

namespace console {

/// KeyDecoder::next() result: the bytes so far may be the start of a longer key; wait for more.
inline constexpr int kNeedMore = -10;
/// KeyDecoder::next() result: no key until more bytes come, with no time limit on them: no
/// bytes are waiting, or inside a paste the bytes so far may be the start of its end mark or
/// of a character.
inline constexpr int kNoKey = -11;
/// KeyDecoder::next() result: the terminal's answer to a question the editor asked it (a
/// DECRQSS status string, a device-attributes or mode report), no key; last_reply() holds it.
inline constexpr int kTerminalReply = -12;
/// What a kTerminalReply answers.
enum class Reply {
    kStatusString,  ///< ESC P ... ESC \ (DECRQSS)
    /// ESC [ ? ... c, which a terminal sends after its other answers; also the secondary
    /// attributes, ESC [ > ... c, which come before it
    kDeviceAttributes,
    kModeReport,  ///< ESC [ ? ... $ y (DECRPM)
};
/// An extended key the PC keyboard gives no command to: keys held with Shift, Ctrl or Alt, and
/// sequences the decoder does not know. Its bytes are swallowed, never typed.
inline constexpr int kUnboundKey = kExtended | 0x00;
/// Ctrl+Space and Ctrl+@ send the byte 0, which the PC keyboard gives as the extended key 3.
inline constexpr int kCtrlAt = kExtended | 0x03;
/// Shift+Tab, an extended key on the PC keyboard.
inline constexpr int kBackTab = kExtended | 0x0F;
/// How long after an Escape the next byte still joins it (Alt with a key): the jitter of a
/// slow link, and less than a hand takes to type Escape and then another key. A lone Escape
/// counts as the key 27 once this has passed.
inline constexpr int kEscapeTimeoutMs = 150;
/// How long a sequence that has begun (ESC [, ESC O, ESC P, a UTF-8 character's first byte)
/// waits for each next byte. No hand types such a beginning, so it is never taken as keys: its
/// rest may come as late as a terminal's answer over a slow link (a round trip of up to a
/// second each way), and what has not come by then is dropped.
inline constexpr int kRestWindowMs = 3000;

/// Turns the bytes a terminal sends into read_key() values. It holds the bytes not yet decoded
/// in a fixed buffer, each with the time it came, so decoding allocates nothing and a sequence
/// joins bytes by when they came, however late they are decoded: the byte after an Escape
/// within kEscapeTimeoutMs, every later byte of a sequence within kRestWindowMs of the one
/// before.
class KeyDecoder {
  public:
    static constexpr std::size_t kCapacity = 256;
    static constexpr std::size_t kMaxSequence = 16;

    /// `utf8`: the terminal sends characters as UTF-8; otherwise as single bytes (see
    /// set_high_bytes).
    explicit KeyDecoder(bool utf8 = true) : utf8_(utf8) {}

    /// As the constructor's `utf8`, for a decoder that has taken no byte yet.
    void set_utf8(bool utf8) { utf8_ = utf8; }

    /// The key of each byte 0x80..0xFF in a single-byte locale: a code page 437 code, or
    /// kForeignKey. Until set, every such byte is kForeignKey.
    void set_high_bytes(const std::array<int, 128>& keys) { high_bytes_ = keys; }

    /// Teaches one of the terminal's own key strings (from its terminfo entry). Strings that
    /// do not start with Escape, or are too long, are left out; returns whether it was taken.
    bool add_sequence(std::string_view bytes, int key);

    /// The free room at the end of the buffer, for read() to fill; then commit() the count.
    std::span<char> space();
    /// Takes `count` bytes written into space(), which came at `arrived_ms` (any clock that
    /// counts milliseconds).
    void commit(std::size_t count, long long arrived_ms = 0);
    /// Copies in as many of `bytes` as fit, as come at `arrived_ms`; returns how many.
    std::size_t feed(std::string_view bytes, long long arrived_ms = 0);

    /// The next key, kNeedMore while the waiting bytes may still grow into a longer key, or
    /// kNoKey when nothing is waiting. A paste the terminal marks (ESC [ 200 ~ ... ESC [ 201 ~)
    /// comes as kPasteBegin, its characters (a code page 437 code each, or kForeignKey; no
    /// escape sequence in it is a key) and kPasteEnd, however long it is and however slowly
    /// its bytes come.
    int next();
    /// Whether a paste has begun and its end has not come yet.
    bool pasting() const { return pasting_; }
    /// Says that no more bytes are coming soon (the Escape timeout passed, or the input
    /// ended), so the bytes waiting now are decoded as they stand: a lone Escape is the key
    /// 27, a cut-off sequence is swallowed as kUnboundKey, a cut-off UTF-8 character is
    /// kForeignKey. The next commit() ends it.
    void expire() { expired_ = true; }

    /// Until `until_ms` the terminal may still answer a question the editor asked, so an
    /// Escape followed by '[' or 'P' as late as then is the answer's beginning, not a key; 0:
    /// no answer is owed.
    void expect_answers_until(long long until_ms) { answers_until_ = until_ms; }
    /// When the bytes waiting can no longer grow into a longer key, after next() gave
    /// kNeedMore: once it has passed, expire().
    long long due() const { return due_; }
    /// The time the editor was stopped does not count as a pause: the bytes waiting, and a
    /// control sequence part way through, count as come at `now_ms`.
    void resume(long long now_ms);
    /// When the last key next() gave had come: when its last byte came.
    long long key_arrival() const { return key_arrival_; }

    /// Whether bytes are waiting to be decoded.
    bool empty() const { return begin_ == end_; }
    /// Whether nothing waits at all: no byte, and no control sequence part way through.
    bool idle() const { return empty() && !skip_.active; }
    /// Whether the buffer has no room left for more bytes.
    bool full() const { return begin_ == 0 && end_ == kCapacity; }
    /// When the last byte waiting came, or the last byte of a control sequence part way
    /// through (0 when nothing waits).
    long long last_arrival() const {
        if (!empty()) return arrived_[end_ - 1];
        return skip_.active ? skip_.last_ms : 0;
    }
    /// The bytes of the last kTerminalReply, its Escape left out: "P1$r2 q\x1b\\" for a
    /// status string, "[?64;1c" for the device attributes. Of an answer longer than 32 bytes
    /// only the first 31 after its Escape are kept.
    std::string_view last_reply() const { return {reply_.data(), reply_length_}; }
    /// What the last kTerminalReply answered.
    Reply last_reply_kind() const { return reply_kind_; }

  private:
    struct Match {
        int key = kNoKey;
        std::size_t length = 0;  // 0: more bytes are needed
        bool overlong = false;   // the sequence goes on past what was taken
    };
    // A control sequence too long to hold (no key is, but an answer may be), passed over
    // byte by byte for as long as its bytes come within kRestWindowMs of each other.
    struct Skip {
        bool active = false;
        bool answer = false;  // it began as one of the terminal's answers (ESC [ ?)
        bool dollar = false;  // its last byte was '$', which a mode report ends with before y
        bool text = false;    // a status string (ESC P): printable bytes up to a control byte
        long long last_ms = 0;
    };
    struct Entry {
        std::array<unsigned char, kMaxSequence> bytes{};
        std::size_t length = 0;
        int key = 0;
    };

    Match decode(const unsigned char* p, std::size_t n, bool expired) const;
    Match decode_plain(const unsigned char* p, std::size_t n, bool expired) const;
    Match decode_utf8(const unsigned char* p, std::size_t n, bool expired) const;
    Match decode_escape(const unsigned char* p, std::size_t n, bool expired) const;
    Match decode_status_string(const unsigned char* p, std::size_t n, bool expired) const;
    /// `cut_off`: what bytes that stop short of a whole sequence are, for now.
    static Match decode_csi(const unsigned char* p, std::size_t n, Match cut_off);
    static Match decode_ss3(const unsigned char* p, std::size_t n, Match cut_off);
    int lookup(const unsigned char* p, std::size_t n) const;
    int next_pasted();
    /// By when the byte after the first `i` waiting bytes must come to join them; `next` is
    /// that byte, or -1 while it has not come.
    long long due_after(std::size_t i, int next) const;
    int give(int key, std::size_t last);
    int pass_over();
    int end_skip(int key);
    void keep_reply(std::size_t length, Reply kind);

    bool utf8_;
    std::array<int, 128> high_bytes_ = filled_foreign();
    std::array<unsigned char, kCapacity> buffer_{};
    std::array<long long, kCapacity> arrived_{};  // when each byte of buffer_ came
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    bool expired_ = false;
    bool pasting_ = false;
    long long answers_until_ = 0;
    long long due_ = 0;
    long long key_arrival_ = 0;
    Skip skip_;
    std::array<char, 32> reply_{};
    std::size_t reply_length_ = 0;
    Reply reply_kind_ = Reply::kStatusString;
    std::array<Entry, 48> table_{};
    std::size_t table_size_ = 0;

    static constexpr std::array<int, 128> filled_foreign() {
        std::array<int, 128> keys{};
        keys.fill(kForeignKey);
        return keys;
    }
};

}  // namespace console
