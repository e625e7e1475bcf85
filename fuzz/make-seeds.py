#!/usr/bin/env python3
"""Writes the seed corpora in corpus/<target>/. Run once by hand; the seeds are committed.

Needs python3-cryptography (for the wrapped-key seeds) and the sqlite3 module.
"""
import os
import sqlite3
import struct
import tempfile
from pathlib import Path

from cryptography.hazmat.primitives import hashes
from cryptography.hazmat.primitives.asymmetric import ec
from cryptography.hazmat.primitives.ciphers.aead import AESGCM
from cryptography.hazmat.primitives.kdf.hkdf import HKDF

HERE = Path(__file__).resolve().parent / "corpus"


def write(target, name, data):
    folder = HERE / target
    folder.mkdir(parents=True, exist_ok=True)
    (folder / name).write_bytes(data.encode() if isinstance(data, str) else data)


# --- RTF reader
write("rtf_reader", "plain", r"{\rtf1\ansi Hello \b world\b0 .\par Next}")
write("rtf_reader", "tables", r"{\rtf1\ansi\ansicpg1252{\fonttbl{\f0\fswiss Helvetica;}}{\colortbl;\red255\green0\blue0;}"
      r"{\*\generator x;}{\info{\title t}}\f0 caf\'e9 \tab x\line y}")
write("rtf_reader", "unicode", r"{\rtf1\uc1 \u8364? \uc2 \u20320\'c4\'e3 \uc0\u-10179\u-8704 end}")
write("rtf_reader", "codepage", r"{\rtf1\ansi\ansicpg932{\fonttbl{\f1\fcharset128 MS;}{\f2\cpg1251 C;}}\f1\'82\'a0\f2\'cf}")
write("rtf_reader", "fields", r"{\rtf1{\field{\*\fldinst HYPERLINK ""http://x""}{\fldrslt link}}{\pict\pngblip 89504e47}"
      r"\bin3 abc{\header h}\'\'zz\\\{\}\~\-\_}")

# --- HTML cleaning
write("html_clean", "basic", "<html><head><title>t</title><style>p{color:red}</style></head>"
      "<body><p>Hello&nbsp;&amp;&lt;b&gt;</p><script>alert(1)</script>\n\t<b>bold</b> &quot;q&#39;</body></html>")
write("html_clean", "unicode", "<meta charset=utf-8><span>caf\u00e9 \u2003 \u00a0 \U0001F600</span><br/>\u2028x")
write("html_clean", "broken", "<div <p>a</ p><STYLE>x<SCRIPT>y</style> z &amp;amp; <!-- c --> <")

# --- Snapshot parser: header 0x1E item (0x1E item)*; entries 0x1D; type 0x1F bytes
def snapshot(source, excluded, items):
    header = "\x1f".join([source] + excluded)
    body = ["\x1d".join(f"{t}\x1f{v}" if v is not None else t for t, v in item) for item in items]
    return "\x1e".join([header] + body)

write("snapshot_parser", "text", snapshot("org.gnome.TextEditor", [], [[("public.utf8-plain-text", "hello world")]]))
write("snapshot_parser", "link", snapshot("", [], [[("public.url", "https://example.com/a?b=c"),
                                                    ("public.utf8-plain-text", "https://example.com/a?b=c")]]))
write("snapshot_parser", "files", snapshot("org.gnome.Nautilus", ["com.example.x"], [
    [("public.file-url", "file:///home/u/a.png")], [("public.file-url", "file:///home/u/b%20c.svg")]]))
write("snapshot_parser", "rich", snapshot("", [], [[("public.rtf", r"{\rtf1 x}"), ("public.html", "<b>x</b>"),
                                                    ("public.utf8-plain-text", "x")]]))
write("snapshot_parser", "markers", snapshot("com.example.pw", ["com.example.pw"], [
    [("org.nspasteboard.ConcealedType", None), ("public.utf8-plain-text", "secret")],
    [("org.nspasteboard.TransientType", ""), ("app.tovra.self", "\x01")]]))
write("snapshot_parser", "kinds", snapshot("", [], [[("public.utf8-plain-text", "#ff8800")],
                                                    [("public.utf8-plain-text", "mailto:a@b.example")],
                                                    [("public.utf8-plain-text", "if (x) {\n    return 1;\n}")],
                                                    [("public.utf8-plain-text", "<svg xmlns='http://www.w3.org/2000/svg'/>")],
                                                    [("public.png", "\x89PNG\r\n"), ("public.heic", "h")]]))

# --- Secret detector: first byte is the preview length
def detector(length, text):
    return bytes([length]) + text.encode()

write("secret_detector", "aws", detector(63, "key AKIAIOSFODNN7EXAMPLE secret=wJalrXUtnFEMI/K7MDENG/bPxRfiCYEXAMPLEKEY"))
write("secret_detector", "jwt", detector(40, "Bearer eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxMjM0NTY3ODkwIn0.dozjgNryP4J3jVmNHl0w5N_XgL0n3I9PlFUP0THsR8U"))
write("secret_detector", "card", detector(20, "card 4111 1111 1111 1111 ssn 123-45-6789\nyour code is 482913"))
write("secret_detector", "keys", detector(63, "-----BEGIN RSA PRIVATE KEY-----\nMIIEpAIBAAKCAQEA\n"
                                              "ghp_0123456789abcdefghijABCDEFGHIJ012345 xoxb-1234-5678-abcdefghij "
                                              "sk_live_0123456789abcdefghijklmn GITHUB_TOKEN=ghp_aB3dE5fG7hI9jK1lM3nO5pQ7rS9tU1vW3xY5"))
write("secret_detector", "unicode", detector(5, "e\u0301\U0001F1EB\U0001F1F7\U0001F468\u200d\U0001F469 caf\u00e9 \xff".encode("utf-8", "surrogatepass").decode("utf-8", "replace")))

# --- Transforms
write("transforms", "json", '{"b":[1,2.5e3,{"c":null}],"a":"x\\/y\\u00e9","d":true}')
write("transforms", "url", "https://example.com/p?utm_source=a&id=3&fbclid=z#frag")
write("transforms", "text", "  Hello, World! caf\u00e9 STRASSE \u00df stra\u00dfe  \n")
write("transforms", "base64", "aGVsbG8gd29ybGQ=")
write("transforms", "percent", "a%20b%2Fc%E2%82%AC%zz+")

# --- Recovery form: salt(16) || iterations(8, big-endian) || AES-GCM(nonce || ciphertext || tag)
recovery_key = bytes(0xA0 ^ i for i in range(32))
nonce = bytes(range(12))
sealed = nonce + AESGCM(recovery_key).encrypt(nonce, bytes(range(32)), None)
write("recovery_form", "valid", bytes(range(16)) + struct.pack(">Q", 600_000) + sealed)
write("recovery_form", "min-count", bytes(16) + struct.pack(">Q", 100_000) + sealed[:28])

# --- ECIES: ephemeral public key (64 raw) || nonce || ciphertext || tag
recipient = ec.derive_private_key(int.from_bytes(bytes(0x11 + i for i in range(32)), "big"), ec.SECP256R1())
ephemeral = ec.derive_private_key(0x1234567890ABCDEF, ec.SECP256R1())
shared = ephemeral.exchange(ec.ECDH(), recipient.public_key())
numbers = ephemeral.public_key().public_numbers()
ephemeral_raw = numbers.x.to_bytes(32, "big") + numbers.y.to_bytes(32, "big")
wrap_key = HKDF(hashes.SHA256(), 32, salt=ephemeral_raw, info=b"Tovra DEK wrap v1").derive(shared)
write("ecies_unwrap", "valid", ephemeral_raw + nonce + AESGCM(wrap_key).encrypt(nonce, bytes(32), None))

# --- Importer: a small store with the other manager's two tables
with tempfile.TemporaryDirectory() as tmp:
    path = os.path.join(tmp, "Storage.sqlite")
    db = sqlite3.connect(path)
    db.execute("PRAGMA page_size = 512")
    db.execute("PRAGMA journal_mode = DELETE")
    db.execute("CREATE TABLE ZHISTORYITEM (Z_PK INTEGER PRIMARY KEY, ZAPPLICATION VARCHAR, ZLASTCOPIEDAT TIMESTAMP)")
    db.execute("CREATE TABLE ZHISTORYITEMCONTENT (Z_PK INTEGER PRIMARY KEY, ZITEM INTEGER, ZTYPE VARCHAR, ZVALUE BLOB)")
    db.executemany("INSERT INTO ZHISTORYITEM VALUES (?, ?, ?)",
                   [(1, "com.apple.Safari", 700000000.5), (2, None, "later"), (3, "x", 1e300)])
    db.executemany("INSERT INTO ZHISTORYITEMCONTENT (ZITEM, ZTYPE, ZVALUE) VALUES (?, ?, ?)",
                   [(1, "public.utf8-plain-text", b"hello"), (1, "public.html", b"<b>hello</b>"),
                    (2, "public.file-url", b"file:///tmp/a.png"), (3, "public.png", b"\x89PNG"), (3, None, b"x")])
    db.commit()
    db.execute("VACUUM")
    db.close()
    write("maccy_importer", "store", Path(path).read_bytes())
