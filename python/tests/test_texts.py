"""Text messages: both directions against the tool, messages found in mails, and failures."""

import unittest

import skarnel
from support import KEY, OTHER_KEY, PCC, needs_tool, tool

TEXT = "Meet at the north gate at noon.\r\nBring the ledger – and 20 € in coins."


class TextRoundTrip(unittest.TestCase):
    def test_module_both_ways_with_and_without_pcc(self):
        for pcc in ("", PCC):
            message = skarnel.encrypt_text(TEXT, KEY, pcc)
            self.assertTrue(message.startswith("--- BEGIN KESMO MESSAGE ---\r\n"))
            self.assertTrue(message.endswith("--- END OF MESSAGE ---\r\n"))
            self.assertEqual(skarnel.decrypt_text(message, KEY, pcc), TEXT)

    def test_found_in_a_mail_quoted_or_bare(self):
        message = skarnel.encrypt_text(TEXT, KEY)
        quoted = "On Monday you wrote:\n" + "".join(
            "> " + line + "\n" for line in message.split("\r\n"))
        body = message.split("\r\n")[2:-2]
        for pasted in (quoted, "Hi,\n\n" + message + "\nBye", "\n".join(body)):
            with self.subTest(pasted=pasted[:30]):
                self.assertEqual(skarnel.decrypt_text(pasted, KEY), TEXT)

    def test_trimmed_and_outside_the_code_page(self):
        self.assertEqual(skarnel.decrypt_text(skarnel.encrypt_text("  ok \n", KEY), KEY), "ok")
        self.assertEqual(skarnel.decrypt_text(skarnel.encrypt_text("Ω≈", KEY), KEY), "??")

    @needs_tool
    def test_against_the_tool(self):
        message = skarnel.encrypt_text(TEXT, KEY, PCC)
        done = tool("text", "decrypt", pcc=PCC, stdin=message.encode())
        self.assertEqual(done.stdout.decode(), TEXT)
        made = tool("text", "encrypt", pcc=PCC, stdin=TEXT.encode()).stdout.decode()
        self.assertEqual(skarnel.decrypt_text(made, KEY, PCC), TEXT)


class TextFailures(unittest.TestCase):
    def setUp(self):
        self.lines = skarnel.encrypt_text(TEXT, KEY).split("\r\n")

    def test_statuses_and_kinds(self):
        cases = [
            # (message, key, exception, status)
            ("\r\n".join(self.lines), OTHER_KEY, skarnel.WrongKeyError, 33),
            ("\r\n".join(self.lines), "abc", skarnel.KeyRefusedError, 3),
            ("\r\n".join(self.lines[:-2]), KEY, skarnel.Error, 30),
            ("\r\n".join([self.lines[0], "Version: KESMO v9"] + self.lines[2:]), KEY,
             skarnel.Error, 10),
            ("Dear Ann, see you soon!", KEY, skarnel.WrongKindError, None),
        ]
        for message, key, error, status in cases:
            with self.subTest(error=error.__name__, status=status):
                with self.assertRaises(error) as caught:
                    skarnel.decrypt_text(message, key)
                self.assertEqual(caught.exception.status, status)
                self.assertTrue(caught.exception.message)

    def test_error_carries_the_components_words_and_hint(self):
        with self.assertRaises(skarnel.WrongKeyError) as caught:
            skarnel.decrypt_text("\r\n".join(self.lines), OTHER_KEY)
        error = caught.exception
        self.assertEqual(error.message, "Failed decoding the text (Error 33)")
        self.assertIn("wrong key", error.hint)
        self.assertIn(error.hint, str(error))

    def test_encrypting_refuses_keys_outside_the_code_page(self):
        for key, pcc in (("Schlüssel-Ω-2026", ""), (KEY, "Ω")):
            with self.subTest(key=key, pcc=pcc), self.assertRaises(skarnel.KeyRefusedError) as c:
                skarnel.encrypt_text(TEXT, key, pcc)
            self.assertIsNone(c.exception.status)
            self.assertNotIn(key, str(c.exception))

    def test_check_text(self):
        cases = [
            ("\r\n".join(self.lines), skarnel.TextArmour.VALID),
            ("> " + "\n> ".join(self.lines), skarnel.TextArmour.VALID),
            ("\r\n".join(self.lines[:-2]), skarnel.TextArmour.INCOMPLETE),
            ("\r\n".join([self.lines[0], "Version: 2"] + self.lines[2:]),
             skarnel.TextArmour.BAD_VERSION),
            ("just words", skarnel.TextArmour.NONE),
        ]
        for text, kind in cases:
            with self.subTest(kind=kind):
                self.assertIs(skarnel.check_text(text), kind)


if __name__ == "__main__":
    unittest.main()
