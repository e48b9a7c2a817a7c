// The engine's string scrambler and the password digest.  Keyed mode hides
// the strings of password-protected stacks (reversible with the key); keyless
// mode turns printable text into other printable text for the encrypt
// function and is never reversed.
#pragma once

#include "CXTypes.h"

#include <cstdint>

// Keys are 8 bytes, used cyclically; a password digest serves as a key.  A
// key is read as text: a key shorter than 8 bytes counts zeros after its NUL.
constexpr uint32_t SCRAMBLE_KEY_SIZE = 8;
// A digest is 8 lowercase letters followed by a NUL.
constexpr uint32_t PASSWORD_DIGEST_SIZE = 9;

// Scrambles the text (up to its NUL) in keyed mode.  Returns a new string of
// the same length, NUL-terminated, that the caller frees with free(); the
// result may hold zero bytes before its terminator, so writers store it by
// the original length.  Null when memory runs out or text or key is null.
char *scrambleWithKey(const char *text, const char *key);

// Scrambles the text (up to its NUL) in keyless mode: printable text becomes
// printable text of the same length.  A new string the caller frees.
char *scrambleText(const char *text);

// The body of both: scrambles the span's bytes (which may include NULs) with
// the 8-byte key, or in keyless mode when the key is null.  Returns a new
// buffer of text.length bytes plus a NUL, which the caller frees.
char *scrambleString(CXTextSpan text, const char *key);

// Undoes keyed scrambling of a stored string whose length counts its
// terminator: the first length - 1 bytes are descrambled in place, the last
// byte is left as it is.  Nothing happens for a null buffer or key.
void descrambleWithKey(char *buffer, const char *key, uint32_t length);

// Undoes keyed scrambling of exactly length bytes in place (a value stored
// without terminator).  Nothing happens for a null buffer or key.
void descrambleBuffer(char *buffer, const char *key, uint32_t length);

// One swap pass with distance d over n bytes: for i ascending, byte i changes
// place with byte i + d while that lies inside.  The backward pass runs i
// descending and undoes the forward pass with the same n and d.
void swapPassForward(uint8_t *buffer, uint32_t n, uint32_t d);
void swapPassBackward(uint8_t *buffer, uint32_t n, uint32_t d);

// The 8-letter digest of a password under a salt: a new 9-byte string the
// caller frees, null when memory runs out.  The salt is read as text: its
// first 9 bytes, and any byte at or after its NUL counts as 0 (a null salt is
// all zeros), so a short salt is never read beyond its end.  Passwords longer
// than 65535 bytes are digested by their first 65535 bytes.
char *passwordDigest(CXTextSpan password, const char *salt);
