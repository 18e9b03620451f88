// The sign-in body: Apple or Google through the browser, or an e-mail address and a code.
import { SIX_DIGITS, type AccountActionName, type AccountFields } from './account-action';
import { AppleMark, GoogleMark } from './ProviderLogos';
import { useShell } from '../shell/services';
import { PlansLink } from '../plans/PlansLink';

export function SignInBody(props: {
  fields: AccountFields;
  setFields: (change: Partial<AccountFields>) => void;
  browserSignIn: boolean;
  run: (action: AccountActionName) => void;
}) {
  const { t, busy, invoke } = useShell();
  const { fields, setFields } = props;
  return (
    <div class="sign-in">
      <div class="plans-place" data-place="plans-link">
        <PlansLink />
      </div>
      <p>{t('Use the same sign-in method on each device. Local plans stay separate until you import them.')}</p>
      {fields.challenge === '' ? (
        <>
          <button type="button" class="provider apple full" disabled={busy} onClick={() => props.run('apple')}>
            <AppleMark />
            {t('Continue with Apple')}
          </button>
          <button type="button" class="provider google full" disabled={busy} onClick={() => props.run('google')}>
            <GoogleMark />
            {t('Continue with Google')}
          </button>
          <form
            class="email-step"
            onSubmit={(event) => {
              event.preventDefault();
              props.run('begin');
            }}
          >
            <label>
              <span>{t('Email')}</span>
              <input
                type="email"
                required
                dir="ltr"
                autocomplete="email"
                value={fields.email}
                onInput={(event) => setFields({ email: (event.target as HTMLInputElement).value })}
              />
            </label>
            <button type="submit" class="plain full" disabled={busy || fields.email.trim() === ''}>
              {t('Send code')}
            </button>
          </form>
        </>
      ) : (
        <form
          class="code-step"
          onSubmit={(event) => {
            event.preventDefault();
            props.run('verify');
          }}
        >
          <label>
            <span>{fields.email}</span>
            <input
              type="text"
              inputMode="numeric"
              dir="ltr"
              maxLength={6}
              pattern="[0-9]{6}"
              autocomplete="one-time-code"
              required
              placeholder={t('6-digit code')}
              value={fields.code}
              onInput={(event) => setFields({ code: (event.target as HTMLInputElement).value })}
            />
          </label>
          <button type="button" class="plain" onClick={() => setFields({ challenge: '', code: '' })}>
            {t('Back')}
          </button>
          <button type="submit" class="primary" disabled={busy || !SIX_DIGITS.test(fields.code)}>
            {t('Sign in')}
          </button>
        </form>
      )}
      <p class="sign-in-status" role="status">
        {props.browserSignIn ? (
          <>
            {t('Finish signing in in your browser.')}
            <button type="button" class="plain full" onClick={() => void invoke('cancel_login').catch(() => undefined)}>
              {t('Cancel')}
            </button>
          </>
        ) : busy ? (
          t('Waiting for sign-in…')
        ) : null}
      </p>
    </div>
  );
}
