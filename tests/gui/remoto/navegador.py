#!/usr/bin/env python3
"""The web board in a real browser: Chromium, headless, driven through
chromedriver. Started by the browser test with the page's address and the
access code; it reports what the page shows, one line per step on stdout,
and waits for the test's word on stdin between steps:

  recusado <message>          a wrong code was refused
  legendas <json list>        the captions the board shows
  (stdin) tocar N             touch button N           -> tocou N
  (stdin) ver N               wait until N shows as sounding -> tocando N <ms>
  (stdin) parar               touch "Parar tudo"       -> parou
  (stdin) foto PATH           a screenshot             -> foto
  (stdin) fim                 the browser is closed
"""
import json
import sys
import tempfile
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.actions import interaction
from selenium.webdriver.common.actions.action_builder import ActionBuilder
from selenium.webdriver.common.actions.pointer_input import PointerInput
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait


def say(*words):
    print(*words, flush=True)


def touch(driver, element):
    # A finger, not a mouse: the page presses on the touch going down.
    builder = ActionBuilder(driver, mouse=PointerInput(interaction.POINTER_TOUCH, "dedo"))
    builder.pointer_action.move_to(element).pointer_down().pointer_up()
    builder.perform()


def main():
    base, code = sys.argv[1], sys.argv[2]
    profile = tempfile.mkdtemp(prefix="sono-chromium-")
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for arg in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                "--window-size=820,900", "--user-data-dir=" + profile, "--lang=pt-BR"):
        options.add_argument(arg)
    driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    wait = WebDriverWait(driver, 20, poll_frequency=0.005)
    try:
        driver.get(base + "/#codigo=ERRADO")
        wait.until(lambda d: d.find_element(By.ID, "recusa").text.strip())
        say("recusado", driver.find_element(By.ID, "recusa").text.strip())

        # A fresh load (the address differs) with the right code.
        driver.get(base + "/?outra=1#codigo=" + code)
        wait.until(lambda d: len(d.find_elements(By.CSS_SELECTOR, ".botao")) > 0)
        captions = [e.text for e in driver.find_elements(By.CSS_SELECTOR, ".botao .legenda")]
        say("legendas", json.dumps(captions, ensure_ascii=False, separators=(",", ":")))

        for line in sys.stdin:
            words = line.split()
            if not words:
                continue
            if words[0] == "tocar":
                touch(driver, driver.find_element(By.CSS_SELECTOR, '.botao[data-posicao="%s"]' % words[1]))
                say("tocou", words[1])
            elif words[0] == "ver":
                selector = '.botao[data-posicao="%s"].tocando' % words[1]
                start = time.monotonic()
                wait.until(lambda d: d.find_elements(By.CSS_SELECTOR, selector))
                say("tocando", words[1], "%.0f" % ((time.monotonic() - start) * 1000))
            elif words[0] == "parar":
                touch(driver, driver.find_element(By.ID, "parar-tudo"))
                say("parou")
            elif words[0] == "foto":
                driver.save_screenshot(words[1])
                say("foto")
            elif words[0] == "fim":
                break
    finally:
        driver.quit()


if __name__ == "__main__":
    main()
