# Converts documents to HTML in a LibreOffice that runs as a listener, on behalf of the Kvarton program, which
# starts this helper with the listener's pipe name and talks to it over standard input and output, one line per
# request and answer (fields separated by tabs, UTF-8):
#   -> convert <document> <html file>      <- ok | error <reason> | gone <reason>
# The helper says "ready" once it is connected; it ends when its input ends, and when its connection to the
# listener is lost (the listener ended): it then answers "gone" and ends at once, so that the program starts the
# listener again rather than sending it more requests.
import sys
import time

import uno
from com.sun.star.beans import PropertyValue
from com.sun.star.lang import DisposedException


def prop(name, value):
    p = PropertyValue()
    p.Name = name
    p.Value = value
    return p


def answer(text):
    sys.stdout.write(text.replace("\n", " ") + "\n")
    sys.stdout.flush()


def connect(pipe, seconds):
    local = uno.getComponentContext()
    resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
    deadline = time.monotonic() + seconds
    while True:
        try:
            ctx = resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe)
            return ctx.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", ctx)
        except Exception as e:  # the listener is still starting
            if time.monotonic() > deadline:
                raise e
            time.sleep(0.05)


def convert(desktop, source, target):
    doc = desktop.loadComponentFromURL(uno.systemPathToFileUrl(source), "_blank", 0,
                                       (prop("Hidden", True), prop("ReadOnly", True)))
    if doc is None:
        raise RuntimeError("the document was not loaded")
    try:
        doc.storeToURL(uno.systemPathToFileUrl(target), (prop("FilterName", "HTML (StarWriter)"),))
    finally:
        doc.close(True)


def connected(desktop):
    """True while the connection to the listener works (a failed conversion may be the listener's end)."""
    try:
        desktop.getFrames()
        return True
    except Exception:
        return False


def main():
    try:
        desktop = connect(sys.argv[1], float(sys.argv[2]))
    except Exception as e:
        answer("error\tconnect: %s" % e)
        return 1
    answer("ready")
    for line in sys.stdin:
        fields = line.rstrip("\n").split("\t")
        if fields[0] != "convert" or len(fields) != 3:
            answer("error\tunknown request")
            continue
        try:
            convert(desktop, fields[1], fields[2])
            answer("ok")
        except DisposedException as e:
            answer("gone\t%s" % e)
            return 1
        except Exception as e:
            if not connected(desktop):
                answer("gone\t%s" % e)
                return 1
            answer("error\t%s" % e)
    return 0


sys.exit(main())
