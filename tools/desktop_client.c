/* A second X client for the desktop suite: another program on the same
 * display that uses the clipboard and drags files the way desktop programs
 * do (ICCCM selections, XDND). Built by tools/desktop_test.py.
 *   desktop_client targets                   the clipboard's types, one a line
 *   desktop_client get TYPE OUT              the clipboard's TYPE into the file OUT
 *   desktop_client put SECONDS TYPE FILE...  holds the clipboard with the files' bytes
 *                                            (says "ready" once it does) until another
 *                                            client takes it or the seconds pass
 *   desktop_client drop WINDOW X Y URI...    drags the items from outside and drops
 *                                            them at X, Y of the window; says
 *                                            "accepted" or "refused"
 *   desktop_client manager SECONDS FOLDER    a clipboard manager (says "ready"): when the
 *                                            clipboard's owner asks it to keep the content,
 *                                            writes each type's bytes to FOLDER/TYPE ('/' as
 *                                            '_') and says "kept"
 * Every wait ends after a few seconds; a failure says why and exits with 1. */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/select.h>
#include <sys/time.h>
#include <time.h>

static Display* dpy;
static Window me;

static void fail(const char* what) {
  fprintf(stderr, "desktop_client: %s\n", what);
  exit(1);
}

static double now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}

/* The next event, or 0 when none came before the deadline. */
static int next_event(XEvent* e, double deadline) {
  for (;;) {
    if (XPending(dpy)) {
      XNextEvent(dpy, e);
      return 1;
    }
    double left = deadline - now();
    if (left <= 0) return 0;
    fd_set fds;
    FD_ZERO(&fds);
    FD_SET(ConnectionNumber(dpy), &fds);
    struct timeval tv = {(time_t)left, (suseconds_t)((left - (time_t)left) * 1e6)};
    if (select(ConnectionNumber(dpy) + 1, &fds, NULL, NULL, &tv) < 0 && errno != EINTR) return 0;
  }
}

static Atom atom(const char* name) { return XInternAtom(dpy, name, False); }

/* A server time stamp: a property change on our own window. */
static Time stamp(void) {
  XChangeProperty(dpy, me, atom("KV_STAMP"), XA_STRING, 8, PropModeReplace, (const unsigned char*)"", 0);
  XEvent e;
  double deadline = now() + 5;
  while (next_event(&e, deadline))
    if (e.type == PropertyNotify && e.xproperty.window == me) return e.xproperty.time;
  fail("no time stamp from the server");
  return CurrentTime;
}

/* Converts the selection to the target and gives its bytes. */
static unsigned char* convert(Atom selection, Atom target, unsigned long* size, Atom* type) {
  Atom property = atom("KV_CLIENT_DATA");
  XConvertSelection(dpy, selection, target, property, me, stamp());
  XEvent e;
  double deadline = now() + 10;
  while (next_event(&e, deadline)) {
    if (e.type != SelectionNotify) continue;
    if (e.xselection.property == None) return NULL;
    int format;
    unsigned long count, after;
    unsigned char* data = NULL;
    if (XGetWindowProperty(dpy, me, property, 0, 64 * 1024 * 1024, True, AnyPropertyType, type, &format, &count,
                           &after, &data) != Success)
      return NULL;
    if (*type == atom("INCR")) fail("the answer came in pieces (INCR), which this client does not read");
    *size = count * (format == 32 ? sizeof(long) : (unsigned long)format / 8);
    return data;
  }
  fail("the clipboard's owner did not answer");
  return NULL;
}

static unsigned char* read_file(const char* path, long* size) {
  FILE* f = fopen(path, "rb");
  if (!f) fail("a file to put cannot be read");
  fseek(f, 0, SEEK_END);
  *size = ftell(f);
  fseek(f, 0, SEEK_SET);
  unsigned char* b = malloc(*size ? *size : 1);
  if (!b || fread(b, 1, *size, f) != (size_t)*size) fail("a file to put cannot be read");
  fclose(f);
  return b;
}

struct Offer {
  Atom type;
  unsigned char* bytes;
  long size;
};

/* Answers one selection request from the offers (TARGETS too). */
static void answer(XSelectionRequestEvent* r, struct Offer* offers, int count) {
  XSelectionEvent s;
  memset(&s, 0, sizeof s);
  s.type = SelectionNotify;
  s.requestor = r->requestor;
  s.selection = r->selection;
  s.target = r->target;
  s.time = r->time;
  s.property = None;
  Atom property = r->property == None ? r->target : r->property;
  if (r->target == atom("TARGETS")) {
    Atom list[16];
    int n = 0;
    list[n++] = atom("TARGETS");
    for (int i = 0; i < count && n < 16; ++i) list[n++] = offers[i].type;
    XChangeProperty(dpy, r->requestor, property, XA_ATOM, 32, PropModeReplace, (unsigned char*)list, n);
    s.property = property;
  } else {
    for (int i = 0; i < count; ++i) {
      if (offers[i].type != r->target) continue;
      XChangeProperty(dpy, r->requestor, property, r->target, 8, PropModeReplace, offers[i].bytes,
                      (int)offers[i].size);
      s.property = property;
    }
  }
  XSendEvent(dpy, r->requestor, False, 0, (XEvent*)&s);
  XFlush(dpy);
}

static void put(int argc, char** argv) {
  if (argc < 5 || argc % 2 == 0) fail("put SECONDS TYPE FILE [TYPE FILE ...]");
  double seconds = atof(argv[2]);
  int count = (argc - 3) / 2;
  struct Offer offers[8];
  if (count > 8) fail("at most 8 types");
  for (int i = 0; i < count; ++i) {
    offers[i].type = atom(argv[3 + 2 * i]);
    offers[i].bytes = read_file(argv[4 + 2 * i], &offers[i].size);
  }
  Atom clipboard = atom("CLIPBOARD");
  XSetSelectionOwner(dpy, clipboard, me, stamp());
  if (XGetSelectionOwner(dpy, clipboard) != me) fail("the clipboard could not be taken");
  printf("ready\n");
  fflush(stdout);
  XEvent e;
  double deadline = now() + seconds;
  while (next_event(&e, deadline)) {
    if (e.type == SelectionRequest) answer(&e.xselectionrequest, offers, count);
    if (e.type == SelectionClear) break;
  }
}

static void send_xdnd(Window target, const char* name, long l0, long l1, long l2, long l3, long l4) {
  XEvent e;
  memset(&e, 0, sizeof e);
  e.xclient.type = ClientMessage;
  e.xclient.window = target;
  e.xclient.message_type = atom(name);
  e.xclient.format = 32;
  e.xclient.data.l[0] = l0;
  e.xclient.data.l[1] = l1;
  e.xclient.data.l[2] = l2;
  e.xclient.data.l[3] = l3;
  e.xclient.data.l[4] = l4;
  XSendEvent(dpy, target, False, NoEventMask, &e);
  XFlush(dpy);
}

static void drop(int argc, char** argv) {
  if (argc < 6) fail("drop WINDOW X Y URI...");
  Window target = (Window)strtoul(argv[2], NULL, 0);
  int x = atoi(argv[3]), y = atoi(argv[4]);
  /* The list: one address a line, each ended with CR LF. */
  size_t size = 0;
  for (int i = 5; i < argc; ++i) size += strlen(argv[i]) + 2;
  char* list = malloc(size + 1);
  list[0] = 0;
  for (int i = 5; i < argc; ++i) {
    strcat(list, argv[i]);
    strcat(list, "\r\n");
  }
  struct Offer offer = {atom("text/uri-list"), (unsigned char*)list, (long)size};
  Atom aware = atom("XdndAware"), type;
  int format;
  unsigned long count, after;
  unsigned char* data = NULL;
  if (XGetWindowProperty(dpy, target, aware, 0, 1, False, XA_ATOM, &type, &format, &count, &after, &data) !=
          Success ||
      !data || count != 1)
    fail("the window takes no drops (no XdndAware)");
  long version = *(long*)data < 5 ? *(long*)data : 5;
  XFree(data);
  Window child;
  int rx, ry;
  XTranslateCoordinates(dpy, target, DefaultRootWindow(dpy), x, y, &rx, &ry, &child);
  Time t = stamp();
  XSetSelectionOwner(dpy, atom("XdndSelection"), me, t);
  send_xdnd(target, "XdndEnter", (long)me, version << 24, (long)offer.type, None, None);
  int accepted = 0, statuses = 0, finished = 0;
  XEvent e;
  /* Two positions, the second where it drops, each answered by a status. */
  for (int step = 0; step < 2; ++step) {
    int px = step == 0 ? rx - 3 : rx, py = step == 0 ? ry - 3 : ry;
    send_xdnd(target, "XdndPosition", (long)me, 0, ((long)px << 16) | (py & 0xFFFF), (long)t,
              (long)atom("XdndActionCopy"));
    double deadline = now() + 10;
    int answered = 0;
    while (!answered && next_event(&e, deadline)) {
      if (e.type == SelectionRequest) answer(&e.xselectionrequest, &offer, 1);
      if (e.type == ClientMessage && e.xclient.message_type == atom("XdndStatus")) {
        accepted = (e.xclient.data.l[1] & 1) != 0;
        answered = 1;
        ++statuses;
      }
    }
    if (!answered) fail("the window did not answer a position");
  }
  if (!accepted) {
    send_xdnd(target, "XdndLeave", (long)me, 0, 0, 0, 0);
    printf("refused\n");
    return;
  }
  send_xdnd(target, "XdndDrop", (long)me, 0, (long)t, 0, 0);
  double deadline = now() + 20;
  while (!finished && next_event(&e, deadline)) {
    if (e.type == SelectionRequest) answer(&e.xselectionrequest, &offer, 1);
    if (e.type == ClientMessage && e.xclient.message_type == atom("XdndFinished")) {
      finished = 1;
      accepted = version < 5 || (e.xclient.data.l[1] & 1) != 0;
    }
  }
  if (!finished) fail("the window did not finish the drop");
  printf(accepted ? "accepted\n" : "refused\n");
}

/* The clipboard manager's side of keeping the content of a program that
 * ends: the owner converts CLIPBOARD_MANAGER to SAVE_TARGETS with the list
 * of types on its property; the manager takes each type from the
 * clipboard, then answers. */
static void manager(int argc, char** argv) {
  if (argc != 4) fail("manager SECONDS FOLDER");
  double deadline = now() + atof(argv[2]);
  Atom selection = atom("CLIPBOARD_MANAGER");
  XSetSelectionOwner(dpy, selection, me, stamp());
  if (XGetSelectionOwner(dpy, selection) != me) fail("the clipboard manager's selection could not be taken");
  printf("ready\n");
  fflush(stdout);
  XEvent e;
  while (next_event(&e, deadline)) {
    if (e.type != SelectionRequest || e.xselectionrequest.selection != selection) continue;
    XSelectionRequestEvent r = e.xselectionrequest;
    if (r.target != atom("SAVE_TARGETS")) continue;
    Atom type;
    int format;
    unsigned long count = 0, after;
    unsigned char* data = NULL;
    Atom* kinds = NULL;
    if (r.property != None && XGetWindowProperty(dpy, r.requestor, r.property, 0, 1024, False, XA_ATOM, &type,
                                                 &format, &count, &after, &data) == Success)
      kinds = (Atom*)data;
    if (!kinds || !count) {
      /* No list: every type the owner offers. */
      if (data) XFree(data);
      unsigned long size = 0;
      data = convert(atom("CLIPBOARD"), atom("TARGETS"), &size, &type);
      kinds = (Atom*)data;
      count = data ? size / sizeof(long) : 0;
    }
    int kept = 0;
    for (unsigned long i = 0; kinds && i < count; ++i) {
      char* name = XGetAtomName(dpy, kinds[i]);
      if (!name) continue;
      if (strcmp(name, "TARGETS") && strcmp(name, "MULTIPLE") && strcmp(name, "TIMESTAMP") &&
          strcmp(name, "SAVE_TARGETS")) {
        unsigned long size = 0;
        Atom got;
        unsigned char* bytes = convert(atom("CLIPBOARD"), kinds[i], &size, &got);
        if (bytes) {
          char path[4096];
          snprintf(path, sizeof path, "%s/%s", argv[3], name);
          for (char* c = path + strlen(argv[3]) + 1; *c; ++c)
            if (*c == '/') *c = '_';
          FILE* f = fopen(path, "wb");
          if (!f || fwrite(bytes, 1, size, f) != size || fclose(f) != 0) fail("a kept type cannot be written");
          XFree(bytes);
          ++kept;
        }
      }
      XFree(name);
    }
    if (data) XFree(data);
    XSelectionEvent s;
    memset(&s, 0, sizeof s);
    s.type = SelectionNotify;
    s.requestor = r.requestor;
    s.selection = r.selection;
    s.target = r.target;
    s.time = r.time;
    s.property = r.property;
    XSendEvent(dpy, r.requestor, False, 0, (XEvent*)&s);
    XFlush(dpy);
    printf(kept ? "kept\n" : "nothing kept\n");
    return;
  }
  fail("no program asked to keep its clipboard");
}

int main(int argc, char** argv) {
  if (argc < 2) fail("targets | get TYPE OUT | put SECONDS TYPE FILE... | drop WINDOW X Y URI...");
  dpy = XOpenDisplay(NULL);
  if (!dpy) fail("no display");
  me = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 1, 1, 0, 0, 0);
  XSelectInput(dpy, me, PropertyChangeMask);
  if (strcmp(argv[1], "targets") == 0) {
    unsigned long size = 0;
    Atom type;
    unsigned char* data = convert(atom("CLIPBOARD"), atom("TARGETS"), &size, &type);
    if (!data) fail("the clipboard has no owner or no types");
    Atom* atoms = (Atom*)data;
    for (unsigned long i = 0; i < size / sizeof(long); ++i) {
      char* name = XGetAtomName(dpy, atoms[i]);
      printf("%s\n", name ? name : "?");
      XFree(name);
    }
    XFree(data);
  } else if (strcmp(argv[1], "get") == 0 && argc == 4) {
    unsigned long size = 0;
    Atom type;
    unsigned char* data = convert(atom("CLIPBOARD"), atom(argv[2]), &size, &type);
    if (!data) fail("the clipboard does not give that type");
    FILE* f = fopen(argv[3], "wb");
    if (!f || fwrite(data, 1, size, f) != size || fclose(f) != 0) fail("the file cannot be written");
    XFree(data);
  } else if (strcmp(argv[1], "put") == 0) {
    put(argc, argv);
  } else if (strcmp(argv[1], "drop") == 0) {
    drop(argc, argv);
  } else if (strcmp(argv[1], "manager") == 0) {
    manager(argc, argv);
  } else {
    fail("unknown command");
  }
  XCloseDisplay(dpy);
  return 0;
}
