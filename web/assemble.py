"""Writes the page twice from web/page/ and the built module:

  OUT/site/      index.html with page.js, page.css, skarnel-worker.js and skarnel.wasm, for
                 any static host;
  OUT/skarnel.html  one file with everything inline, that works saved to disk.

Both carry a Content-Security-Policy that allows no connection; the inline one allows only
its own script and style, by hash.  Usage: assemble.py MODULE_DIR OUT
"""
import base64
import hashlib
import pathlib
import shutil
import sys

WEB = pathlib.Path(__file__).resolve().parent
PAGE = WEB / "page"

COMMON = ("default-src 'none'; connect-src 'none'; img-src 'none'; base-uri 'none'; "
          "form-action 'none'")


def digest(text):
    return "'sha256-%s'" % base64.b64encode(hashlib.sha256(text.encode()).digest()).decode()


def fill(template, **parts):
    for name, value in parts.items():
        template = template.replace("{{%s}}" % name, value)
    return template


def main(module_dir, out):
    module_dir, out = pathlib.Path(module_dir), pathlib.Path(out)
    template = (PAGE / "index.html").read_text()
    script = (PAGE / "page.js").read_text()
    style = (PAGE / "page.css").read_text()
    worker = "\n".join(
        [(module_dir / "skarnel.js").read_text(), (WEB / "jobs.js").read_text(),
         (WEB / "worker.js").read_text()])
    licence = module_dir / "zxcvbn-LICENSE.txt"
    if licence.exists():
        text = licence.read_text()
        assert "*/" not in text, "the licence would end its comment"
        worker = "/* The module holds zxcvbn:\n\n%s*/\n%s" % (text, worker)
    wasm = (module_dir / "skarnel.wasm").read_bytes()

    site = out / "site"
    if site.exists():
        shutil.rmtree(site)
    site.mkdir(parents=True)
    (site / "page.js").write_text(script)
    (site / "page.css").write_text(style)
    (site / "skarnel-worker.js").write_text(worker)
    (site / "skarnel.wasm").write_bytes(wasm)
    (site / "index.html").write_text(fill(
        template,
        CSP=COMMON + "; script-src 'self' 'wasm-unsafe-eval'; style-src 'self'; worker-src 'self'",
        STYLE='<link rel="stylesheet" href="page.css">',
        WORKER="",
        SCRIPT='<script src="page.js"></script>'))

    assert "</script" not in worker.lower(), "the worker's code would end its script element"
    (out / "skarnel.html").write_text(fill(
        template,
        CSP=COMMON + "; script-src %s 'wasm-unsafe-eval'; style-src %s; worker-src blob:" % (
            digest(script), digest(style)),
        STYLE="<style>%s</style>" % style,
        WORKER='<script id="worker-source" type="text/plain">%s</script>\n'
               '<script id="wasm" type="application/octet-stream">%s</script>' % (
                   worker, base64.b64encode(wasm).decode()),
        SCRIPT="<script>%s</script>" % script))


if __name__ == "__main__":
    main(*sys.argv[1:])
