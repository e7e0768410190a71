"""Threads and signals: the GIL let go during the work, progress on the calling thread, and
Ctrl-C or a failing callback stopping a long call with nothing written."""

import io
import os
import signal
import threading
import unittest

import skarnel
from support import KEY, ScratchCase, content

LONG = 8 << 20


class Interruptible(ScratchCase):
    """Ctrl-C raises KeyboardInterrupt, whatever the test runner inherited."""

    def setUp(self):
        super().setUp()
        previous = signal.signal(signal.SIGINT, signal.default_int_handler)
        self.addCleanup(signal.signal, signal.SIGINT, previous)

    def listing(self):
        return sorted(p.name for p in self.dir.iterdir())


class Gil(unittest.TestCase):
    def test_another_thread_runs_during_a_long_call(self):
        data = content(LONG)
        running = threading.Event()
        stop = threading.Event()
        counts = []

        def count():
            n = 0
            running.set()
            while not stop.is_set():
                n += 1
                counts.append(n)

        counter = threading.Thread(target=count)
        counter.start()
        running.wait()
        before = len(counts)
        encrypted = skarnel.encrypt_bytes(data, KEY)
        during = len(counts) - before
        stop.set()
        counter.join()
        self.assertGreater(during, 1000)
        self.assertEqual(skarnel.decrypt_bytes(encrypted, KEY)[0], data)

    def test_calls_on_several_threads_at_once(self):
        texts = [content(200_000, seed) for seed in range(4)]
        results = [None] * len(texts)

        def work(i):
            results[i] = skarnel.decrypt_bytes(skarnel.encrypt_bytes(texts[i], KEY), KEY)[0]

        threads = [threading.Thread(target=work, args=(i,)) for i in range(len(texts))]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        self.assertEqual(results, texts)


class Progress(Interruptible):
    def test_whole_percentages_on_the_calling_thread(self):
        source = self.write("a.txt", content(3 << 20))
        seen, threads = [], set()

        def progress(percent):
            seen.append(percent)
            threads.add(threading.get_ident())

        for run in (lambda: skarnel.encrypt_file(source, key=KEY, progress=progress),
                    lambda: skarnel.decrypt_file(self.dir / "a.zqk", self.dir / "b.txt",
                                                 key=KEY, progress=progress)):
            seen.clear()
            run()
            self.assertTrue(all(type(p) is int and 0 <= p <= 100 for p in seen))
            self.assertEqual((max(seen), seen[-1]), (100, 0))
        self.assertEqual(threads, {threading.get_ident()})

    def test_an_exception_in_the_callback_stops_the_run(self):
        source = self.write("a.txt", content(3 << 20))

        def progress(percent):
            if percent >= 60:
                raise LookupError("enough")

        with self.assertRaises(LookupError):
            skarnel.encrypt_file(source, key=KEY, progress=progress)
        self.assertEqual(self.listing(), ["a.txt"])

    def test_abort_kesmo_run_from_the_callback(self):
        obj = skarnel.clsDecryption()

        def progress(percent):
            if percent >= 10:
                obj.AbortKesmoRun = True

        obj.progress = progress
        source = self.write("a.txt", content(3 << 20))
        self.assertEqual(obj.KesmoFile(str(source), str(self.dir / "a"), KEY, ""), str(source))
        self.assertEqual((obj.KesmoReturnValue, obj.KesmoReturnString),
                         (11, "Encoding has been aborted by user"))
        self.assertEqual(self.listing(), ["a.txt"])


    def test_abort_kesmo_run_from_another_thread(self):
        obj = skarnel.clsDecryption()
        started = threading.Event()
        obj.progress = lambda percent: started.set()
        source = self.write("a.txt", content(LONG))
        result = []
        worker = threading.Thread(
            target=lambda: result.append(obj.KesmoFile(str(source), "", KEY, "")))
        worker.start()
        started.wait()
        obj.AbortKesmoRun = True
        self.assertEqual(obj.AbortKesmoRun, -1)
        worker.join()
        self.assertEqual((result, obj.KesmoReturnValue), ([str(source)], 11))
        self.assertEqual(self.listing(), ["a.txt"])


class CtrlC(Interruptible):
    def test_during_a_stream_without_a_callback(self):
        # A long decryption writes its content from a worker thread, where Python raises
        # nothing: the first write sends SIGINT, the call stops at its next poll step on its
        # own, and raises KeyboardInterrupt when it returns.
        writers = set()

        class Interrupting(io.BytesIO):
            def write(self, b):
                writers.add(threading.get_ident())
                if self.tell() == 0:
                    os.kill(os.getpid(), signal.SIGINT)
                return super().write(b)

        data = content(LONG)
        encrypted = skarnel.encrypt_bytes(data, KEY)
        out = Interrupting()
        with self.assertRaises(KeyboardInterrupt):
            skarnel.decrypt_stream(io.BytesIO(encrypted), out, KEY)
        self.assertNotIn(threading.get_ident(), writers)
        self.assertLess(out.tell(), len(data) // 2)

    def test_files_are_left_as_they_were(self):
        source = self.write("a.txt", content(LONG))
        encrypted = skarnel.encrypt_file(self.write("b.txt", content(LONG)), key=KEY,
                                         replace=True)

        def progress(percent):
            if percent >= 20:
                os.kill(os.getpid(), signal.SIGINT)

        for run in (lambda: skarnel.encrypt_file(source, key=KEY, progress=progress),
                    lambda: skarnel.decrypt_file(encrypted, key=KEY, progress=progress)):
            with self.assertRaises(KeyboardInterrupt):
                run()
            self.assertEqual(self.listing(), ["a.txt", "b.zqk"])

    def test_the_next_call_runs_as_usual(self):
        def progress(percent):
            os.kill(os.getpid(), signal.SIGINT)

        with self.assertRaises(KeyboardInterrupt):
            skarnel.encrypt_bytes(content(LONG), KEY, progress=progress)
        self.assertEqual(skarnel.decrypt_bytes(skarnel.encrypt_bytes(b"x", KEY), KEY)[0], b"x")


if __name__ == "__main__":
    unittest.main()
